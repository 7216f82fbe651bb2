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

    // A number of items, for the whole cart and for each line: one plural
    // message, whose form the language's rule picks for the count.
    protected function items(int $count): string
    {
        //: %n is the number of items, never written as a word.
        return $this->tr('%n item(s)', null, $count);
    }

    protected function total(): string
    {
        return Phrasetools\PhmTranslator::fill($this->tr('Total: %1 EUR'), self::money($this->cart->total()));
    }
}
