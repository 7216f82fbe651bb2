<?php

// SPDX-License-Identifier: Apache-2.0
//
// PhmTranslator: looks up the translations that phrasebake compiled, the way
// a PHP application asks for them at run time. It reads both compiled files:
// the compiled PHP file (de.phm.php, phrasebake -phparray; see CompiledFile)
// and the PHM file (de.phm; see PhmFile), the latter also through a cache
// directory of compiled copies (see PhmCache).
//
// Loading fails loudly: fromFile() and fromString() throw a
// TranslationFileException that names the cause; tryFromFile() and
// forLocale() are the forms that translate if they can. Lookups never fail:
// whatever data a file holds, a lookup only ever indexes arrays it has
// checked to be arrays and returns strings it has checked to be strings, so
// no content makes it throw, warn or return anything else. (A compiled file
// is code, though: what it runs besides returning its array is its own.)

declare(strict_types=1);

namespace Phrasetools;

use function array_values;
use function class_exists;
use function get_parent_class;
use function is_array;
use function is_object;
use function is_string;
use function preg_match;
use function preg_replace;
use function str_ends_with;
use function str_replace;
use function strpos;
use function strrpos;
use function strtr;
use function substr;

final class PhmTranslator
{
    /**
     * The compiled layout: context => source => entry (empty for PHM data).
     *
     * @var array<int|string, mixed>
     */
    private array $messages = [];
    /**
     * Everything the compiled file returned; what lookups of plural
     * messages and language() need is taken from it when first asked for.
     *
     * @var array<int|string, mixed>
     */
    private array $compiled = [];
    /**
     * The compiled file's index of plural messages without comment:
     * context => source => forms (see php_array_writer.h); null until the
     * first plural lookup takes it from $compiled, empty when there is none.
     *
     * @var array<int|string, mixed>|null
     */
    private ?array $plurals = null;
    /**
     * The form index of each small count as the digit at the count's
     * position (from the compiled file; counts beyond it, and files without
     * it, ask PluralRules). Set with $plurals.
     */
    private string $countForms = '';
    /** The key of the target language's plural rule (see PluralRules). */
    private string $pluralRule = '';
    /**
     * The tables of a PHM file as PhmFile::tables() gives them; null for
     * the compiled layout.
     *
     * @var array{0: array<int|string, mixed>, 1: array<int|string, mixed>}|null
     */
    private ?array $phm = null;

    /**
     * Loads a compiled PHP file (a name ending in ".php", loaded with include)
     * or a PHM file (any other name); throws a TranslationFileException
     * naming the cause when it cannot.
     *
     * With $cacheDirectory, a PHM file is served from a compiled copy kept in
     * that directory, rebuilt when the PHM file changes. The copy is code, so
     * the directory must be safe for it (see PhmCache); otherwise the load
     * fails with the cause "cache directory refused".
     *
     * A compiled file that cannot be opened raises PHP's warnings silenced
     * with '@', which an error handler that honours error_reporting()
     * passes over; nothing else of a load reaches an error handler.
     *
     * @throws TranslationFileException
     */
    public static function fromFile(string $path, ?string $cacheDirectory = null): self
    {
        $translator = new self();
        if (str_ends_with($path, '.php')) {
            // The message table is checked to be an array; the plural
            // tables are optional (files written before them have none),
            // taken by the first plural lookup and ignored when they hold
            // something else.
            $translator->compiled = CompiledFile::load($path);
            $translator->messages = $translator->compiled['messages'];
        } elseif (TranslationFileException::namesNoFile($path)) {
            throw new TranslationFileException($path, TranslationFileException::MISSING);
        } elseif ($cacheDirectory !== null) {
            $translator->messages = PhmCache::messages($path, $cacheDirectory);
        } else {
            $translator->phm = PhmFile::tables(PhmFile::read($path), $path);
        }
        return $translator;
    }

    /**
     * What fromFile() loads, or null when it cannot: for an application
     * that translates if it can and shows the source texts otherwise.
     */
    public static function tryFromFile(string $path, ?string $cacheDirectory = null): ?self
    {
        try {
            return self::fromFile($path, $cacheDirectory);
        } catch (TranslationFileException) {
            return null;
        }
    }

    /**
     * Reads PHM data already in memory; $name stands for it in the
     * exception. No object is ever created from the data.
     *
     * @throws TranslationFileException
     */
    public static function fromString(string $data, string $name = 'PHM data'): self
    {
        $translator = new self();
        $translator->phm = PhmFile::tables($data, $name);
        return $translator;
    }

    /**
     * The translator for a locale, never failing: tries the file named by
     * $pattern with "%s" replaced by the locale (de_AT), then by its
     * language alone (de), and gives an untranslated() translator when
     * neither loads. "de-AT", "de_AT.UTF-8" and "de_AT@euro" count as
     * "de_AT"; a locale that then holds anything but letters and digits in
     * parts joined by '_' (a path, a stream) loads no file. Each candidate
     * that exists but does not load is passed to $onFailure (to be logged,
     * say); a missing one is not a failure.
     *
     * @param (callable(TranslationFileException): mixed)|null $onFailure
     */
    public static function forLocale(
        string $pattern,
        string $locale,
        ?string $cacheDirectory = null,
        ?callable $onFailure = null
    ): self {
        foreach (self::localeCandidates($locale) as $candidate) {
            try {
                return self::fromFile(str_replace('%s', $candidate, $pattern), $cacheDirectory);
            } catch (TranslationFileException $failure) {
                if ($failure->cause() !== TranslationFileException::MISSING && $onFailure !== null) {
                    $onFailure($failure);
                }
            }
        }
        return self::untranslated();
    }

    /**
     * A translator without translations: every lookup returns its source
     * text. Useful when no file exists for the user's language. (So is
     * new PhmTranslator().)
     */
    public static function untranslated(): self
    {
        return new self();
    }

    /**
     * The translation of a message, or its source text when the file has no
     * translation for it. An empty context or comment equals a missing one.
     *
     * With a count $n the message is a plural one: the form that the target
     * language's rule picks for $n, with every "%n" replaced by the number.
     * When the message has no translation, or that form is empty or missing,
     * the source text with "%n" replaced comes back. A PHM file keeps one
     * form per message, so it gives that form for every count. Without $n a
     * plural message gives its first form, "%n" as it stands.
     */
    public function translate(?string $context, string $sourceText, ?string $comment = null, ?int $n = null): string
    {
        // The two calls an application makes most, inline and with as few
        // steps as their safety allows; every other case, and every value of
        // an unexpected type, goes on to lookup(). A context slot is checked
        // to be an array before it is indexed, as a string there would warn
        // about some offsets; a found entry is returned only as a string.
        if ($comment === $n || ($comment === '' && $n === null)) {
            // Both null (a string never equals an int), or the empty comment,
            // which is the same as none: a plain lookup. A string entry is
            // the translation of the message without comment; a missing one
            // in a context table is no message at all. A PHM translator has
            // no such tables and goes on to lookup().
            $sources = $this->messages[$context ?? ''] ?? null;
            if (is_array($sources)) {
                $entry = $sources[$sourceText] ?? $sourceText;
                if (is_string($entry)) {
                    return $entry;
                }
            }
        } elseif (($comment === null || $comment === '') && $n >= 0) {
            // A plural lookup without comment ($n is a count here: a null one
            // took the branch above), through the file's index of plural
            // messages. The form index of a small count is a digit of
            // the file's count table; the form is the text around its one
            // "%n" when it is a pair, the text itself when it holds no "%n".
            $sources = ($this->plurals ?? $this->pluralTables())[$context ?? ''] ?? null;
            $entry = is_array($sources) ? $sources[$sourceText] ?? null : null;
            if (is_array($entry)) {
                $entry = $entry[$this->countForms[$n]
                                ?? PluralRules::formIndex($this->pluralRule, $n)] ?? null;
                if (is_array($entry)) {
                    $before = $entry[0] ?? null;
                    $after = $entry[1] ?? null;
                    if (is_string($before) && is_string($after)) {
                        return $before . $n . $after;
                    }
                } elseif (is_string($entry)) {
                    return $entry;
                }
            } elseif ($entry === null) {
                // Not in the index: when the message table has no such
                // message either, the source text with the count.
                $sources = $this->messages[$context ?? ''] ?? null;
                if (is_array($sources) && !isset($sources[$sourceText])) {
                    return str_replace('%n', (string) $n, $sourceText);
                }
            }
        }
        return $this->lookup($context ?? '', $sourceText, $comment ?? '', $n);
    }

    /**
     * The lookup behind a tr() call inside a class. phrasegrab records the
     * first class of the file that holds the call, without its namespace,
     * as the context; for a call written in a base class that is the base
     * class, while $class is the class of the object at run time. So the
     * class's own context is asked first, and on a miss each base class's
     * in turn: a hit in the own context costs what translate() costs.
     */
    public function tr(object|string $class, string $sourceText, ?string $comment = null, ?int $n = null): string
    {
        $name = is_object($class) ? $class::class : $class;
        $context = self::classContext($name);
        $parent = is_object($class) ? get_parent_class($class) : self::parentClass($name);
        if ($parent === false) {
            return $this->translate($context, $sourceText, $comment, $n);
        }
        if (($comment === null || $comment === '') && $n === null) {
            $sources = $this->messages[$context] ?? null;
            if (is_array($sources)) {
                $entry = $sources[$sourceText] ?? null;
                if (is_string($entry)) {
                    return $entry;
                }
            }
        }
        for ($base = $name; $base !== false; $base = get_parent_class($base)) {
            $baseContext = self::classContext($base);
            if ($this->has($baseContext, $sourceText, $comment)) {
                return $this->translate($baseContext, $sourceText, $comment, $n);
            }
        }
        return $this->translate($context, $sourceText, $comment, $n);
    }

    /**
     * Whether the file holds a translation of the message, that is whether
     * translate() would give something other than the source text by
     * falling back to it.
     */
    public function has(?string $context, string $sourceText, ?string $comment = null): bool
    {
        return $this->find($context ?? '', $sourceText, $comment ?? '') !== null;
    }

    /**
     * The target language of the translations as the TS file names it ("de",
     * "pt_BR"); empty for PHM files, which do not record it.
     */
    public function language(): string
    {
        $language = $this->compiled['language'] ?? null;
        return is_string($language) ? $language : '';
    }

    /**
     * Fills the placeholders %1 to %9 of a translated text with the arguments
     * in their order, in one pass: a placeholder may appear several times or
     * in any order, a value that holds "%2" is not filled again, and a
     * placeholder without an argument stays as it is. "%10" is %1 and "0".
     */
    public static function fill(string $text, string|int|float ...$arguments): string
    {
        $replacements = [];
        foreach (array_values($arguments) as $i => $argument) {
            if ($i >= 9) {
                break;
            }
            $replacements['%' . ($i + 1)] = (string) $argument;
        }
        return $replacements === [] ? $text : strtr($text, $replacements);
    }

    // --- Lookups -----------------------------------------------------------

    /** Every lookup that translate() does not settle inline. */
    private function lookup(string $context, string $sourceText, string $comment, ?int $n): string
    {
        if ($n !== null) {
            return $this->plural($context, $sourceText, $comment, $n);
        }
        return $this->find($context, $sourceText, $comment) ?? $sourceText;
    }

    /**
     * The text of a plural lookup for the count $n (see translate()), in the
     * cases that translate() does not settle inline.
     */
    private function plural(string $context, string $sourceText, string $comment, int $n): string
    {
        if ($this->phm === null) {
            if ($this->plurals === null) {
                $this->pluralTables();
            }
            $sources = $this->messages[$context] ?? null;
            $entry = is_array($sources) ? $sources[$sourceText] ?? null : null;
            if (is_array($entry)) {
                $entry = $entry[$comment] ?? null;
                if (is_array($entry)) {
                    $entry = $entry[PluralRules::formIndex($this->pluralRule, $n)] ?? null;
                }
            } elseif ($comment !== '') {
                // A string entry is the message without comment.
                $entry = null;
            }
            $text = $entry;
        } else {
            $text = PhmFile::find($this->phm, $context, $sourceText, $comment);
        }
        return str_replace(
            '%n',
            (string) $n,
            is_string($text) && $text !== '' ? $text : $sourceText
        );
    }

    /**
     * Takes the plural index, the count table and the rule key from the
     * compiled file, each ignored when it holds something else; returns the
     * index.
     * @return array<int|string, mixed>
     */
    private function pluralTables(): array
    {
        $counts = $this->compiled['counts'] ?? null;
        $this->countForms = is_string($counts) ? $counts : '';
        $rule = $this->compiled['plural'] ?? null;
        $this->pluralRule = is_string($rule) ? $rule : '';
        $plurals = $this->compiled['plurals'] ?? null;
        return $this->plurals = is_array($plurals) ? $plurals : [];
    }

    /** The non-empty translation of the message, or null. */
    private function find(string $context, string $sourceText, string $comment): ?string
    {
        if ($this->phm !== null) {
            return PhmFile::find($this->phm, $context, $sourceText, $comment);
        }
        $sources = $this->messages[$context] ?? null;
        return is_array($sources) ? self::compiledEntry($sources[$sourceText] ?? null, $comment)
                                  : null;
    }

    /** The non-empty translation that a compiled entry holds for the comment. */
    private static function compiledEntry(mixed $entry, string $comment): ?string
    {
        if (is_string($entry)) {
            return $comment === '' && $entry !== '' ? $entry : null;
        }
        if (!is_array($entry)) {
            return null;
        }
        $forms = $entry[$comment] ?? null;
        if (is_array($forms)) {
            $forms = $forms[0] ?? null;
        }
        return is_string($forms) && $forms !== '' ? $forms : null;
    }

    /**
     * The key of a message in the message table of a PHM file: crc32 of each
     * non-empty text, XORed, as a signed 32-bit integer.
     */
    public static function messageHash(string $context, string $sourceText, string $comment): int
    {
        return PhmFile::messageHash($context, $sourceText, $comment);
    }

    private static function classContext(string $class): string
    {
        $separator = strrpos($class, '\\');
        return $separator === false ? $class : substr($class, $separator + 1);
    }

    /**
     * The base class of a class given by name, false for none or for a name
     * that is no class loaded (asking the autoloaders about a context name
     * such as 'Page' would cost a lookup a file search).
     */
    private static function parentClass(string $class): string|false
    {
        return class_exists($class, false) ? get_parent_class($class) : false;
    }

    /** @return list<string> */
    private static function localeCandidates(string $locale): array
    {
        $locale = str_replace('-', '_', preg_replace('/[.@].*$/s', '', $locale));
        // The locale becomes part of a file name, and it often comes from a
        // request: only what locales are made of, letters and digits in
        // parts joined by '_', may reach the name, so that no locale names
        // a file outside the pattern's place or another stream.
        if (preg_match('/^[A-Za-z0-9]+(?:_[A-Za-z0-9]+)*$/D', $locale) !== 1) {
            return [];
        }
        $candidates = [$locale];
        $separator = strpos($locale, '_');
        if ($separator !== false) {
            $candidates[] = substr($locale, 0, $separator);
        }
        return $candidates;
    }
}
