<?php
// Entry of the example shop: renders the cart page in the language asked for.
//
//     php index.php [locale] [directory with shop_<language>.phm.php]
//
// The translations come from the compiled PHP files that phrasebake -phparray
// writes; a locale such as de_AT falls back to shop_de.phm.php. Without a
// file for the locale the page comes out in English.

declare(strict_types=1);

use Phrasetools\PhmTranslator;
use Phrasetools\Translation;
use Phrasetools\TranslationFileException;

// The runtime from the source tree, else as the package installs it
// (/usr/share/php/Phrasetools, on Debian's include_path). An application
// installed with Composer requires vendor/autoload.php instead.
$runtime = __DIR__ . '/../../runtime/php/src/autoload.php';
require_once is_file($runtime) ? $runtime : 'Phrasetools/autoload.php';
require_once __DIR__ . '/lib/Page.php';
require_once __DIR__ . '/lib/Cart.php';
require_once __DIR__ . '/pages/CatalogPage.php';
require_once __DIR__ . '/pages/CartPage.php';

$language = $argv[1] ?? 'en';
$directory = $argv[2] ?? __DIR__ . '/translations';
Translation::install(PhmTranslator::forLocale(
    "$directory/shop_%s.phm.php",
    $language,
    null,
    static function (TranslationFileException $failure): void {
        fwrite(STDERR, 'index.php: ' . $failure->getMessage() . "\n");
    }
));

$cart = new Cart();
$cart->add('Teapot', 2, 1899);
$cart->add('Green tea, 100 g', 1, 650);

$pages = [new CatalogPage(), new CartPage($cart)];
$body = '';
foreach ($pages as $page) {
    $body .= $page->render();
}

$title = Translation::translate('Shop', 'Tea & Things');
$language = htmlspecialchars($language);
include __DIR__ . '/pages/layout.html.php';
