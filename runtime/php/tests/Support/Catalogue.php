<?php

// A catalogue of test messages: written as a TS file, compiled by the real
// phrasebake, and looked up in the PHM file it writes through unserialize()
// alone, as the reference that both files must agree with.

declare(strict_types=1);

namespace Phrasetools\Tests\Support;

final class Catalogue
{
    /**
     * @param list<array{context: string, source: string, comment?: string,
     *     translation: string|list<string>, type?: string}> $messages
     *     translation is a list for a numerus message; type is
     *     'unfinished', 'obsolete' or absent (finished)
     */
    public function __construct(public array $messages, public string $language = 'de')
    {
    }

    /** The TS document, contexts in the order they first occur. */
    public function tsDocument(): string
    {
        $byContext = [];
        foreach ($this->messages as $message) {
            $byContext[$message['context']][] = $message;
        }
        $xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
            . '<TS version="2.0" language="' . self::escape($this->language) . "\">\n";
        foreach ($byContext as $context => $messages) {
            $xml .= "<context>\n    <name>" . self::escape((string) $context) . "</name>\n";
            foreach ($messages as $message) {
                $translation = $message['translation'];
                $xml .= '    <message' . (is_array($translation) ? ' numerus="yes"' : '') . ">\n"
                    . '        <source>' . self::escape($message['source']) . "</source>\n";
                if (($message['comment'] ?? '') !== '') {
                    $xml .= '        <comment>' . self::escape($message['comment']) . "</comment>\n";
                }
                $type = isset($message['type']) ? ' type="' . $message['type'] . '"' : '';
                $xml .= "        <translation$type>";
                if (is_array($translation)) {
                    foreach ($translation as $form) {
                        $xml .= '<numerusform>' . self::escape($form) . '</numerusform>';
                    }
                } else {
                    $xml .= self::escape($translation);
                }
                $xml .= "</translation>\n    </message>\n";
            }
            $xml .= "</context>\n";
        }
        return $xml . "</TS>\n";
    }

    /**
     * The lookups worth asking: every message of the catalogue and, for
     * each, the same texts with another comment, another context and context
     * and source text swapped, which should mostly miss.
     * @return list<array{0: string, 1: string, 2: string}>
     */
    public function lookups(): array
    {
        $lookups = [];
        foreach ($this->messages as $message) {
            [$context, $source, $comment] = [$message['context'], $message['source'],
                                             $message['comment'] ?? ''];
            $lookups[] = [$context, $source, $comment];
            $lookups[] = [$context, $source, $comment === '' ? 'other' : ''];
            $lookups[] = [$context . 'X', $source, $comment];
            $lookups[] = [$source, $context, $comment];
        }
        $lookups[] = ['', 'Unknown', ''];
        return $lookups;
    }

    /**
     * What a PHM file answers, found by a plain scan of its buckets in file
     * order (messages of one hash stay in catalogue order in their bucket):
     * the translation of the first message with these three texts, or null
     * when there is none or it is empty.
     */
    public static function phmAnswer(
        string $phmData,
        string $context,
        string $source,
        string $comment
    ): ?string {
        $value = unserialize($phmData, ['allowed_classes' => false]);
        foreach ($value['messages'] as $bucket) {
            for ($k = 0; $k < count($bucket); $k += 4) {
                $storedContext = $bucket[$k] === null ? '' : $value['contexts'][$bucket[$k]];
                if (
                    $storedContext === $context && $bucket[$k + 1] === $source
                    && ($bucket[$k + 2] ?? '') === $comment
                ) {
                    return $bucket[$k + 3] === '' ? null : $bucket[$k + 3];
                }
            }
        }
        return null;
    }

    /** XML text; control characters and NUL as the byte elements of TS files. */
    private static function escape(string $text): string
    {
        return preg_replace_callback(
            '/[\x00-\x08\x0b\x0c\x0e-\x1f]/',
            fn (array $match): string => sprintf('<byte value="x%x"/>', ord($match[0])),
            htmlspecialchars($text, ENT_XML1 | ENT_QUOTES, 'UTF-8')
        );
    }
}
