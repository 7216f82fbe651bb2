<?php
// The cart with its lines, the number of items and the total.

declare(strict_types=1);

final class CartPage extends Page
{
    public function __construct(protected Cart $cart)
    {
    }

    protected function template(): string
    {
        return __DIR__ . '/CartPage.html.php';
    }

    protected function itemCount(): string
    {
        //: %n is the number of items, never written as a word.
        $text = $this->tr('%n item(s) in your cart');
        return str_replace('%n', (string) $this->cart->itemCount(), $text);
    }

    protected function total(): string
    {
        return PhmTranslator::fill($this->tr('Total: %1 EUR'), self::money($this->cart->total()));
    }
}
