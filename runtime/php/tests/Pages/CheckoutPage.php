<?php

// The page two levels below Page: its own call is recorded under
// "CheckoutPage", the others under CartPage and Page.

declare(strict_types=1);

namespace Phrasetools\Tests\Pages;

final class CheckoutPage extends CartPage
{
    public function payButton(): string
    {
        return $this->tr('Pay now');
    }
}
