<?php

// SPDX-License-Identifier: Apache-2.0
//
// PhmFile: reads a PHM file (de.phm), one serialize()d array
//   'contexts' => [0 => 'Context', ...]
//   'messages' => [hash => [contextIndex|null, source, comment|null, translation, ...], ...]
// where hash is the CRC-32 of source text, context and comment XORed together
// and read as a signed 32-bit number. A bucket holds every message of one
// hash, four entries each, so a lookup compares the full texts. No object is
// ever created from the data (allowed_classes => false), and a lookup only
// indexes what it has checked to be an array.

declare(strict_types=1);

namespace Phrasetools;

use function array_key_exists;
use function crc32;
use function file_get_contents;
use function is_array;
use function is_dir;
use function is_int;
use function is_string;
use function restore_error_handler;
use function set_error_handler;
use function str_ends_with;
use function str_starts_with;
use function strlen;
use function substr;
use function unserialize;

/** @internal */
final class PhmFile
{
    /**
     * The bytes of the file.
     *
     * @throws TranslationFileException
     */
    public static function read(string $path): string
    {
        $warning = null;
        set_error_handler(static function (int $level, string $message) use (&$warning): bool {
            $warning ??= $message;
            return true;
        });
        try {
            $data = is_dir($path) ? false : file_get_contents($path);
        } finally {
            restore_error_handler();
        }
        if ($data === false) {
            throw TranslationFileException::unopened($path, $warning ?? '');
        }
        return $data;
    }

    /**
     * The two tables of PHM data, each checked to be an array: [buckets by
     * hash, contexts]. $name stands for the data in the exception.
     *
     * @return array{0: array<int|string, mixed>, 1: array<int|string, mixed>}
     * @throws TranslationFileException
     */
    public static function tables(string $data, string $name): array
    {
        // Every PHM file starts so; anything else is not handed to
        // unserialize() at all.
        $prefix = 'a:2:{s:8:"contexts";a:';
        if ($data === '') {
            throw new TranslationFileException($name, TranslationFileException::TRUNCATED);
        }
        if (!str_starts_with($prefix, substr($data, 0, strlen($prefix)))) {
            throw new TranslationFileException($name, TranslationFileException::NOT_A_TRANSLATION_FILE);
        }
        set_error_handler(static fn (): bool => true);
        try {
            $value = unserialize($data, ['allowed_classes' => false]);
        } finally {
            restore_error_handler();
        }
        if ($value === false) {
            // A whole value ends with the ends of the message table and the
            // file's array, after a bucket or an empty table.
            $whole = str_ends_with($data, ';}}}') || str_ends_with($data, ':{}}');
            throw new TranslationFileException(
                $name,
                $whole ? TranslationFileException::DAMAGED : TranslationFileException::TRUNCATED
            );
        }
        if (
            !is_array($value) || !is_array($value['contexts'] ?? null)
            || !is_array($value['messages'] ?? null)
        ) {
            throw new TranslationFileException($name, TranslationFileException::NOT_A_TRANSLATION_FILE);
        }
        return [$value['messages'], $value['contexts']];
    }

    /**
     * The key of a message in the message table: crc32 of each non-empty
     * text, XORed, as a signed 32-bit integer.
     */
    public static function messageHash(string $context, string $sourceText, string $comment): int
    {
        $hash = crc32($sourceText);
        if ($context !== '') {
            $hash ^= crc32($context);
        }
        if ($comment !== '') {
            $hash ^= crc32($comment);
        }
        // On 64-bit builds crc32() is unsigned; the file stores signed keys.
        if ($hash > 0x7FFFFFFF) {
            $hash -= 0x100000000;
        }
        return $hash;
    }

    /**
     * The non-empty translation of the first matching message in the tables
     * (as tables() gives them), or null.
     *
     * @param array{0: array<int|string, mixed>, 1: array<int|string, mixed>} $tables
     */
    public static function find(array $tables, string $context, string $sourceText, string $comment): ?string
    {
        $bucket = $tables[0][self::messageHash($context, $sourceText, $comment)] ?? null;
        if (!is_array($bucket)) {
            return null;
        }
        for ($k = 0; isset($bucket[$k + 3]); $k += 4) {
            $index = $bucket[$k];
            if ($index === null) {
                $storedContext = '';
            } elseif (is_int($index)) {
                $storedContext = $tables[1][$index] ?? null;
            } else {
                continue;
            }
            if (
                $storedContext === $context && $bucket[$k + 1] === $sourceText
                && ($bucket[$k + 2] ?? '') === $comment
            ) {
                $translation = $bucket[$k + 3];
                return is_string($translation) && $translation !== '' ? $translation : null;
            }
        }
        return null;
    }

    /**
     * The tables in the message layout of a compiled file (see CompiledFile).
     * Messages that share context, source text and comment share a bucket in
     * catalogue order, so keeping the first keeps what find() finds.
     *
     * @param array{0: array<int|string, mixed>, 1: array<int|string, mixed>} $tables
     * @return array<string, array<string, string|array<string, string>>>
     */
    public static function compiledMessages(array $tables): array
    {
        [$buckets, $contexts] = $tables;
        $messages = [];
        foreach ($buckets as $bucket) {
            if (!is_array($bucket)) {
                continue;
            }
            for ($k = 0; isset($bucket[$k + 3]); $k += 4) {
                [$index, $source, $comment, $translation]
                    = [$bucket[$k], $bucket[$k + 1], $bucket[$k + 2] ?? '', $bucket[$k + 3]];
                $context = $index === null ? '' : (is_int($index) ? $contexts[$index] ?? null : null);
                if (
                    !is_string($context) || !is_string($source) || !is_string($comment)
                    || !is_string($translation)
                ) {
                    continue;
                }
                $entry = $messages[$context][$source] ?? null;
                if ($entry === null) {
                    // As in a compiled file, a string entry is never empty.
                    $messages[$context][$source] = $comment === '' && $translation !== ''
                        ? $translation : [$comment => $translation];
                } elseif (is_string($entry)) {
                    if ($comment !== '') {
                        $messages[$context][$source] = ['' => $entry, $comment => $translation];
                    }
                } elseif (!array_key_exists($comment, $entry)) {
                    $messages[$context][$source][$comment] = $translation;
                }
            }
        }
        return $messages;
    }
}
