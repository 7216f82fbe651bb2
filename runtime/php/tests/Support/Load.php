<?php

// The loading calls with their failure as the message in $error, so that a
// table of cases compares the whole text ("<path>: <cause>[: <detail>]") and
// a null result in one assertion each.

declare(strict_types=1);

namespace Phrasetools\Tests\Support;

use Phrasetools\PhmTranslator;
use Phrasetools\TranslationFileException;

final class Load
{
    public static function file(string $path, ?string &$error = null, ?string $cacheDirectory = null): ?PhmTranslator
    {
        $error = null;
        try {
            return PhmTranslator::fromFile($path, $cacheDirectory);
        } catch (TranslationFileException $exception) {
            $error = $exception->getMessage();
            return null;
        }
    }

    public static function string(string $data, ?string &$error = null): ?PhmTranslator
    {
        $error = null;
        try {
            return PhmTranslator::fromString($data);
        } catch (TranslationFileException $exception) {
            $error = $exception->getMessage();
            return null;
        }
    }

    /** forLocale() with the failures it reports joined with "; ", null for none. */
    public static function locale(
        string $pattern,
        string $locale,
        ?string &$error = null,
        ?string $cacheDirectory = null
    ): PhmTranslator {
        $failures = [];
        $translator = PhmTranslator::forLocale(
            $pattern,
            $locale,
            $cacheDirectory,
            function (TranslationFileException $failure) use (&$failures): void {
                $failures[] = $failure->getMessage();
            }
        );
        $error = $failures === [] ? null : implode('; ', $failures);
        return $translator;
    }
}
