<?php
// PhmTranslator: looks up the translations of a PHM file written by
// phrasebake, the way a PHP application asks for them at run time.
//
// A PHM file is one serialize()d array:
//   'contexts' => [0 => 'Context', ...]
//   'messages' => [hash => [contextIndex|null, source, comment|null, translation, ...], ...]
// where hash is the CRC-32 of source text, context and comment XORed together
// and read as a signed 32-bit number. A bucket holds every message of one
// hash, four entries each, so a lookup compares the full texts.

declare(strict_types=1);

final class PhmTranslator
{
    /** @var array<int, string> */
    private array $contexts;
    /** @var array<int, array<int, int|string|null>> */
    private array $messages;

    private function __construct(array $contexts, array $messages)
    {
        $this->contexts = $contexts;
        $this->messages = $messages;
    }

    /**
     * Loads a PHM file; null when it cannot be read or holds no PHM data.
     */
    public static function fromFile(string $path): ?self
    {
        $data = @file_get_contents($path);
        return $data === false ? null : self::fromString($data);
    }

    /**
     * Reads PHM data; null when it is not a PHM value. No object is ever
     * created from the data (allowed_classes => false).
     */
    public static function fromString(string $data): ?self
    {
        $value = @unserialize($data, ['allowed_classes' => false]);
        if (!is_array($value) || !isset($value['contexts'], $value['messages'])
            || !is_array($value['contexts']) || !is_array($value['messages'])) {
            return null;
        }
        return new self($value['contexts'], $value['messages']);
    }

    /**
     * A translator without translations: every lookup returns its source
     * text. Useful when no PHM file exists for the user's language.
     */
    public static function untranslated(): self
    {
        return new self([], []);
    }

    /**
     * The translation of a message, or its source text when the file has no
     * translation for it. An empty context or comment equals a missing one.
     */
    public function translate(?string $context, string $sourceText, ?string $comment = null): string
    {
        $context ??= '';
        $comment ??= '';
        $bucket = $this->messages[self::messageHash($context, $sourceText, $comment)] ?? null;
        if (!is_array($bucket)) {
            return $sourceText;
        }
        for ($k = 0; isset($bucket[$k + 3]); $k += 4) {
            $index = $bucket[$k];
            $storedContext = $index === null ? '' : ($this->contexts[$index] ?? null);
            if ($storedContext === $context && $bucket[$k + 1] === $sourceText
                && ($bucket[$k + 2] ?? '') === $comment) {
                $translation = $bucket[$k + 3];
                return is_string($translation) && $translation !== '' ? $translation : $sourceText;
            }
        }
        return $sourceText;
    }

    /**
     * The lookup behind a tr() call inside a class: the context is the class
     * name without its namespace, as phrasegrab records it.
     */
    public function tr(object|string $class, string $sourceText, ?string $comment = null): string
    {
        $name = is_object($class) ? get_class($class) : $class;
        $separator = strrpos($name, '\\');
        $context = $separator === false ? $name : substr($name, $separator + 1);
        return $this->translate($context, $sourceText, $comment);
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
}
