<?php

// SPDX-License-Identifier: Apache-2.0
//
// Translation: the translator an application installs once per request, and
// translate() for code outside classes (templates, functions), as phrasegrab
// extracts it:
//   Translation::install(PhmTranslator::forLocale($pattern, $locale));
//   echo Translation::translate('Shop', 'Tea & Things');
// Classes take tr() from the trait Translates, which asks the same
// translator.

declare(strict_types=1);

namespace Phrasetools;

final class Translation
{
    private static ?PhmTranslator $translator = null;

    /** Makes the translator the one that translate() and tr() ask. */
    public static function install(PhmTranslator $translator): void
    {
        self::$translator = $translator;
    }

    /** The installed translator; untranslated() until one is installed. */
    public static function translator(): PhmTranslator
    {
        return self::$translator ??= PhmTranslator::untranslated();
    }

    /**
     * The translation of a message of an explicit context; with a count $n,
     * of a plural message (see PhmTranslator::translate()).
     */
    public static function translate(
        string $context,
        string $sourceText,
        ?string $comment = null,
        ?int $n = null
    ): string {
        return (self::$translator ?? self::translator())->translate($context, $sourceText, $comment, $n);
    }
}
