<?php
// Base of the shop's pages: renders the page's template and gives it tr(),
// whose context is the class of the page.

declare(strict_types=1);

abstract class Page
{
    // The template file of the page.
    abstract protected function template(): string;

    public function render(): string
    {
        ob_start();
        include $this->template();
        return (string) ob_get_clean();
    }

    // With a count $n, a plural message: the form for $n, "%n" replaced.
    protected function tr(string $sourceText, ?string $comment = null, ?int $n = null): string
    {
        return I18n::translator()->tr($this, $sourceText, $comment, $n);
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
