<!DOCTYPE html>
<html lang="<?= $language ?>">
<head><title><?= htmlspecialchars($title) ?></title></head>
<body>
<h1><?= htmlspecialchars($title) ?></h1>
<?= $body ?>
<footer><?= htmlspecialchars(Phrasetools\Translation::translate('Layout', 'Prices include VAT.')) ?></footer>
</body>
</html>
