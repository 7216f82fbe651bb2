<?php
// Base of the shop's pages: renders the page's template and gives it tr()
// (Phrasetools\Translates), whose context is the class of the page.

declare(strict_types=1);

abstract class Page
{
    use Phrasetools\Translates;

    // The template file of the page.
    abstract protected function template(): string;

    public function render(): string
    {
        ob_start();
        include $this->template();
        return (string) ob_get_clean();
    }

    protected static function escape(string $text): string
    {
        return htmlspecialchars($text, ENT_QUOTES);
    }

    protected static function money(int $cents): string
    {
        return sprintf('%d.%02d', intdiv($cents, 100), $cents % 100);
    }
}
