<?php
// Entry of the example shop: renders the cart page in the language asked for.
//
//     php index.php [locale] [directory with shop_<language>.phm.php]
//
// The translations come from the compiled PHP files that phrasebake -phparray
// writes; a locale such as de_AT falls back to shop_de.phm.php. Without a
// file for the locale the page comes out in English.

declare(strict_types=1);

require_once __DIR__ . '/../../runtime/php/PhmTranslator.php';
require_once __DIR__ . '/lib/I18n.php';
require_once __DIR__ . '/lib/Page.php';
require_once __DIR__ . '/lib/Cart.php';
require_once __DIR__ . '/pages/CatalogPage.php';
require_once __DIR__ . '/pages/CartPage.php';

$language = $argv[1] ?? 'en';
$directory = $argv[2] ?? __DIR__ . '/translations';
I18n::install(PhmTranslator::forLocale("$directory/shop_%s.phm.php", $language, $error));
if ($error !== null) {
    fwrite(STDERR, "index.php: $error\n");
}

$cart = new Cart();
$cart->add('Teapot', 2, 1899);
$cart->add('Green tea, 100 g', 1, 650);

$pages = [new CatalogPage(), new CartPage($cart)];
$body = '';
foreach ($pages as $page) {
    $body .= $page->render();
}

$title = translate('Shop', 'Tea & Things');
$language = htmlspecialchars($language);
include __DIR__ . '/pages/layout.html.php';
