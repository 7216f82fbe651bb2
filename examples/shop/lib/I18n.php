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

// The translation of a message of an explicit context.
function translate(string $context, string $sourceText, ?string $comment = null): string
{
    return I18n::translator()->translate($context, $sourceText, $comment);
}
