<?php

// A page whose own calls are recorded under "CartPage" and which inherits
// those of Page.

declare(strict_types=1);

namespace Phrasetools\Tests\Pages;

class CartPage extends Page
{
    public function title(): string
    {
        return $this->tr('Your cart');
    }

    public function orderButton(): string
    {
        return $this->tr('Order', 'verb: sends the order');
    }

    public function items(int $count): string
    {
        return $this->tr('%n item(s)', null, $count);
    }

    public function unknown(): string
    {
        return $this->tr('Not in the catalogue');
    }
}
