<?php

// SPDX-License-Identifier: Apache-2.0
//
// CompiledFile: loads the compiled PHP file that phrasebake -phparray writes
// (and the copies PhmCache writes), a script that returns one constant array,
// so that loading it is an include that OPcache serves from shared memory
// without copying:
//   ['version' => 1, 'language' => 'de', 'plural' => 'en',
//    'messages' => [context => [source => entry, ...], ...]]
// where an entry is the translation string of a message without comment, or
// an array comment => forms; forms is a translation string, or the list of
// all translations of a numerus message. 'plural' is the key of the target
// language's plural rule (PluralRules), which picks the form for a count. Two
// optional keys speed up plural lookups without comment: 'counts', the form
// index of each count from 0 to 999 as one digit, and 'plurals', context =>
// source => forms of those messages with each form split at its one "%n" (see
// formats/phm/php_array_writer.h); files without them read the same.
//
// The include is the load of every request, so nothing is read before it;
// only a failed load looks at the file to name the cause.

declare(strict_types=1);

namespace Phrasetools;

use function file_get_contents;
use function filesize;
use function is_array;
use function is_file;
use function is_int;
use function is_readable;
use function str_contains;

/** @internal */
final class CompiledFile
{
    /** The layout version of the compiled PHP file that this runtime reads. */
    public const VERSION = 1;

    /**
     * The array the file returns, its 'messages' checked to be an array.
     *
     * @return array<int|string, mixed>
     * @throws TranslationFileException
     */
    public static function load(string $path): array
    {
        // '@' rather than an error handler of our own, which would cost a
        // request more than the include itself; a file that cannot be opened
        // is the only source of a warning here.
        try {
            $data = @include $path[0] === '/' ? $path : self::includeName($path);
        } catch (\Throwable $exception) {
            throw self::thrown($path, $exception);
        }
        if (
            is_array($data) && ($data['version'] ?? null) === self::VERSION
            && is_array($data['messages'] ?? null)
        ) {
            return $data;
        }
        throw self::notCompiled($path, $data);
    }

    /**
     * The name to include for a path that does not start with '/': one that
     * PHP looks up from the working directory, never on the include path.
     */
    private static function includeName(string $path): string
    {
        return str_contains($path, '://') ? $path : './' . $path;
    }

    private static function thrown(string $path, \Throwable $exception): TranslationFileException
    {
        if ($exception instanceof \ParseError) {
            if (!self::endsCompiled($path)) {
                return new TranslationFileException($path, TranslationFileException::TRUNCATED, '', $exception);
            }
            return new TranslationFileException(
                $path,
                TranslationFileException::NOT_A_TRANSLATION_FILE,
                'PHP syntax error on line ' . $exception->getLine() . ': ' . $exception->getMessage(),
                $exception
            );
        }
        return new TranslationFileException(
            $path,
            TranslationFileException::NOT_A_TRANSLATION_FILE,
            $exception->getMessage(),
            $exception
        );
    }

    /** Why what a compiled file returned is not a compiled catalogue. */
    private static function notCompiled(string $path, mixed $data): TranslationFileException
    {
        if (TranslationFileException::namesNoFile($path)) {
            return new TranslationFileException($path, TranslationFileException::MISSING);
        }
        if ($data === false && (!is_file($path) || !is_readable($path))) {
            return TranslationFileException::unopened($path);
        }
        if ($data === 1 && !self::endsCompiled($path)) {
            // No return statement ran: the file was cut within its first line.
            return new TranslationFileException($path, TranslationFileException::TRUNCATED);
        }
        if (!is_array($data) || !is_array($data['messages'] ?? null)) {
            return new TranslationFileException($path, TranslationFileException::NOT_A_TRANSLATION_FILE);
        }
        $version = $data['version'] ?? null;
        return new TranslationFileException(
            $path,
            TranslationFileException::NOT_A_TRANSLATION_FILE,
            'layout version ' . (is_int($version) ? (string) $version : 'missing')
                . ' (this runtime reads ' . self::VERSION . ')'
        );
    }

    /**
     * Whether the file ends with the last line of every compiled file; one
     * that does not was cut short on its way to the disk.
     */
    private static function endsCompiled(string $path): bool
    {
        $size = @filesize($path);
        return is_int($size) && $size >= 4
            && @file_get_contents($path, false, null, $size - 4) === "]];\n";
    }
}
