<?php
// The translator the whole shop uses, and translate() for code outside classes.

declare(strict_types=1);

final class I18n
{
    private static ?PhmTranslator $translator = null;

    public static function install(PhmTranslator $translator): void
    {
        self::$translator = $translator;
    }

    public static function translator(): PhmTranslator
    {
        return self::$translator ??= PhmTranslator::untranslated();
    }
}

// The translation of a message of an explicit context; with a count $n, of a
// plural message.
function translate(string $context, string $sourceText, ?string $comment = null,
                   ?int $n = null): string
{
    return I18n::translator()->translate($context, $sourceText, $comment, $n);
}
