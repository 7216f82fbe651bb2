<?php
// Entry of the example shop: renders the cart page in the language asked for.
//
//     php index.php [language] [directory with shop_<language>.phm]
//
// Without a PHM file for the language the page comes out in English.

declare(strict_types=1);

require_once __DIR__ . '/../../runtime/php/PhmTranslator.php';
require_once __DIR__ . '/lib/I18n.php';
require_once __DIR__ . '/lib/Page.php';
require_once __DIR__ . '/lib/Cart.php';
require_once __DIR__ . '/pages/CatalogPage.php';
require_once __DIR__ . '/pages/CartPage.php';

$language = $argv[1] ?? 'en';
$directory = $argv[2] ?? __DIR__ . '/translations';
I18n::install(PhmTranslator::fromFile("$directory/shop_$language.phm")
    ?? PhmTranslator::untranslated());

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
