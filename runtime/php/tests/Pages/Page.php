<?php

// The base class of the pages of the tests of tr(): its calls are recorded
// under "Page", the first class of this file, while $this is a subclass.

declare(strict_types=1);

namespace Phrasetools\Tests\Pages;

use Phrasetools\Translates;

abstract class Page
{
    use Translates;

    public function vatNote(): string
    {
        return $this->tr('Prices include VAT.');
    }

    public function backLink(): string
    {
        return $this->tr('Back', 'link to the previous page');
    }
}
