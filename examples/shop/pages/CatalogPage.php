<?php
// The greeting above the cart, with the shop's opening hours.

declare(strict_types=1);

final class CatalogPage extends Page
{
    protected function template(): string
    {
        return __DIR__ . '/CatalogPage.html.php';
    }

    protected function greeting(): string
    {
        //: Shown to every visitor at the top of the page.
        return $this->tr('Welcome! Fresh tea arrives every Monday.');
    }

    protected function openingHours(): string
    {
        return $this->tr('Open from 9 to 18', 'opening hours');
    }
}
