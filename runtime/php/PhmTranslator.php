<?php
// PhmTranslator: looks up the translations that phrasebake compiled, the way
// a PHP application asks for them at run time. It reads both compiled files:
//
// The compiled PHP file (de.phm.php, phrasebake -phparray) is a script that
// returns one constant array, so loading it is an include that OPcache
// serves from shared memory without copying:
//   ['version' => 1, 'language' => 'de', 'plural' => 'en',
//    'messages' => [context => [source => entry, ...], ...]]
// where an entry is the translation string of a message without comment, or
// an array comment => forms; forms is a translation string, or the list of
// all translations of a numerus message. 'plural' is the key of the target
// language's plural rule (PluralRules.php, generated from phrasebake's
// plural-form table), which picks the form for a count. Two optional keys
// speed up plural lookups without comment: 'counts', the form index of each
// count from 0 to 999 as one digit, and 'plurals', context => source =>
// forms of those messages with each form split at its one "%n" (see
// formats/phm/php_array_writer.h); files without them read the same.
//
// A PHM file (de.phm) is one serialize()d array:
//   'contexts' => [0 => 'Context', ...]
//   'messages' => [hash => [contextIndex|null, source, comment|null, translation, ...], ...]
// where hash is the CRC-32 of source text, context and comment XORed together
// and read as a signed 32-bit number. A bucket holds every message of one
// hash, four entries each, so a lookup compares the full texts.
//
// Whatever data a file holds, a lookup only ever indexes arrays it has
// checked to be arrays and returns strings it has checked to be strings, so
// no content makes it throw, warn or return anything else. (A compiled file
// is code, though: what it runs besides returning its array is its own.)

declare(strict_types=1);

require_once __DIR__ . '/PluralRules.php';

final class PhmTranslator
{
    /** The layout version of the compiled PHP file that this class reads. */
    private const COMPILED_VERSION = 1;

    /**
     * The compiled layout: context => source => entry (empty for PHM data).
     * @var array<int|string, mixed>
     */
    private array $messages = [];
    /**
     * Everything the compiled file returned; what lookups of plural
     * messages and language() need is taken from it when first asked for.
     * @var array<int|string, mixed>
     */
    private array $compiled = [];
    /**
     * The compiled file's index of plural messages without comment:
     * context => source => forms (see php_array_writer.h); null until the
     * first plural lookup takes it from $compiled, empty when there is none.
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
     * The tables of a PHM file: [hash => bucket, contexts]; null for the
     * compiled layout.
     * @var array{0: array<int, mixed>, 1: array<int, mixed>}|null
     */
    private ?array $phm = null;

    /**
     * Loads a compiled PHP file (a name ending in ".php", loaded with include)
     * or a PHM file (any other name). Null on failure, with $error set to
     * "<path>: <cause>", the cause being one of "missing", "unreadable",
     * "not a translation file", "truncated", "damaged" (possibly followed by
     * ": <detail>") or, with a cache directory, "cache directory refused".
     *
     * With $cacheDirectory, a PHM file is served from a compiled copy kept in
     * that directory, rebuilt when the PHM file changes. The copy is code, so
     * the directory must belong to the user PHP runs as and be writable by
     * nobody else; otherwise the load fails.
     *
     * A compiled file that cannot be opened raises PHP's warnings silenced
     * with '@', which an error handler that honours error_reporting()
     * passes over; nothing else of a load reaches an error handler.
     */
    public static function fromFile(string $path, ?string &$error = null,
                                    ?string $cacheDirectory = null): ?self
    {
        $error = null;
        if (str_ends_with($path, '.php')) {
            // The include inline: this is the load of every request. '@'
            // rather than an error handler of our own, which would cost a
            // request more than the include itself; a file that cannot be
            // opened is the only source of a warning here.
            try {
                $data = @include $path[0] === '/' ? $path : self::includeName($path);
            } catch (\Throwable $exception) {
                $error = self::describeThrown($path, $exception);
                return null;
            }
            // The message table is checked to be an array here; the plural
            // tables are optional (files written before them have none),
            // taken by the first plural lookup and ignored when they hold
            // something else.
            if (is_array($data) && ($data['version'] ?? null) === self::COMPILED_VERSION
                && is_array($messages = $data['messages'] ?? null)) {
                $translator = new self();
                $translator->messages = $messages;
                $translator->compiled = $data;
                return $translator;
            }
            $error = self::describeNotCompiled($path, $data);
            return null;
        }
        if (self::namesNoFile($path)) {
            $error = "$path: missing";
            return null;
        }
        if ($cacheDirectory !== null) {
            return self::fromCachedPhm($path, $cacheDirectory, $error);
        }
        $data = self::readPhm($path, $error);
        return $data === null ? null : self::fromString($data, $error, $path);
    }

    /**
     * Reads PHM data; null when it is not a PHM value, with $error set as
     * fromFile() sets it ($name stands for the path). No object is ever
     * created from the data (allowed_classes => false).
     */
    public static function fromString(string $data, ?string &$error = null,
                                      string $name = 'PHM data'): ?self
    {
        $error = null;
        $value = self::unserializePhm($data, $name, $error);
        if ($value === null) {
            return null;
        }
        $translator = new self();
        $translator->phm = [$value['messages'], $value['contexts']];
        return $translator;
    }

    /**
     * The translator for a locale: tries the file named by $pattern with "%s"
     * replaced by the locale (de_AT), then by its language alone (de), and
     * gives an untranslated() translator when neither loads. "de-AT",
     * "de_AT.UTF-8" and "de_AT@euro" count as "de_AT"; a locale that then
     * holds anything but letters and digits in parts joined by '_' (a path,
     * a stream) loads no file. $error is null when a file loaded or none
     * existed, else the failures joined with "; ".
     */
    public static function forLocale(string $pattern, string $locale, ?string &$error = null,
                                     ?string $cacheDirectory = null): self
    {
        $error = null;
        $failures = [];
        foreach (self::localeCandidates($locale) as $candidate) {
            $translator = self::fromFile(str_replace('%s', $candidate, $pattern), $reason,
                                         $cacheDirectory);
            if ($translator !== null) {
                $error = $failures === [] ? null : implode('; ', $failures);
                return $translator;
            }
            if (!str_ends_with($reason, ': missing')) {
                $failures[] = $reason;
            }
        }
        $error = $failures === [] ? null : implode('; ', $failures);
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
    public function translate(?string $context, string $sourceText, ?string $comment = null,
                              ?int $n = null): string
    {
        // The two calls an application makes most, inline and with as few
        // steps as their safety allows; every other case, and every value of
        // an unexpected type, goes on to lookup(). A context slot is checked
        // to be an array before it is indexed, as a string there would warn
        // about some offsets; a found entry is returned only as a string.
        if ($comment === $n) {
            // Both null (a string never equals an int): a plain lookup. A
            // string entry is the translation of the message without comment;
            // a missing one in a context table is no message at all. A PHM
            // translator has no such tables and goes on to lookup().
            $sources = $this->messages[$context ?? ''] ?? null;
            if (is_array($sources)) {
                $entry = $sources[$sourceText] ?? $sourceText;
                if (is_string($entry)) {
                    return $entry;
                }
            }
        } elseif ($comment === null && $n >= 0) {
            // A plural lookup without comment, through the file's index of
            // plural messages. The form index of a small count is a digit of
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
     * The lookup behind a tr() call inside a class: the context is the class
     * name without its namespace, as phrasegrab records it.
     */
    public function tr(object|string $class, string $sourceText, ?string $comment = null,
                       ?int $n = null): string
    {
        return $this->translate(self::classContext($class), $sourceText, $comment, $n);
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

    /**
     * The key of a message in the message table of a PHM file: crc32 of each
     * non-empty text, XORed, as a signed 32-bit integer.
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
            $text = $this->findInPhm($context, $sourceText, $comment);
        }
        return str_replace('%n', (string) $n,
            is_string($text) && $text !== '' ? $text : $sourceText);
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
            return $this->findInPhm($context, $sourceText, $comment);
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

    /** The non-empty translation of the first matching message of a PHM file. */
    private function findInPhm(string $context, string $sourceText, string $comment): ?string
    {
        $bucket = $this->phm[0][self::messageHash($context, $sourceText, $comment)] ?? null;
        if (!is_array($bucket)) {
            return null;
        }
        for ($k = 0; isset($bucket[$k + 3]); $k += 4) {
            $index = $bucket[$k];
            if ($index === null) {
                $storedContext = '';
            } elseif (is_int($index)) {
                $storedContext = $this->phm[1][$index] ?? null;
            } else {
                continue;
            }
            if ($storedContext === $context && $bucket[$k + 1] === $sourceText
                && ($bucket[$k + 2] ?? '') === $comment) {
                $translation = $bucket[$k + 3];
                return is_string($translation) && $translation !== '' ? $translation : null;
            }
        }
        return null;
    }

    private static function classContext(object|string $class): string
    {
        $name = is_object($class) ? get_class($class) : $class;
        $separator = strrpos($name, '\\');
        return $separator === false ? $name : substr($name, $separator + 1);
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

    // --- Loading -----------------------------------------------------------

    /**
     * Includes a compiled file; null with $error set when it cannot be read
     * or does not compile. Warnings of the include go to a handler of our
     * own, so an application's error handler never sees them.
     */
    /**
     * The name to include for a path that does not start with '/': one that
     * PHP looks up from the working directory, never on the include path.
     */
    private static function includeName(string $path): string
    {
        return $path === '' || str_contains($path, '://') ? $path : './' . $path;
    }

    private static function describeThrown(string $path, \Throwable $exception): string
    {
        if ($exception instanceof \ParseError) {
            return self::describeParseError($path, $exception);
        }
        return "$path: not a translation file: " . $exception->getMessage();
    }

    /**
     * Whether no file can have this name: PHP's file functions throw for an
     * empty name or one holding a NUL byte (a locale taken from a request,
     * say) instead of failing, so such a name is taken as missing before any
     * of them sees it.
     */
    private static function namesNoFile(string $path): bool
    {
        return $path === '' || str_contains($path, "\0");
    }

    /** Why what a compiled file returned is not a compiled catalogue. */
    private static function describeNotCompiled(string $path, mixed $data): string
    {
        if (self::namesNoFile($path)) {
            return "$path: missing";
        }
        if ($data === false && (!is_file($path) || !is_readable($path))) {
            return self::describeUnopened($path);
        }
        if ($data === 1 && !self::endsCompiled($path)) {
            // No return statement ran: the file was cut within its first line.
            return "$path: truncated";
        }
        if (!is_array($data) || !is_array($data['messages'] ?? null)) {
            return "$path: not a translation file";
        }
        $version = $data['version'] ?? null;
        return "$path: not a translation file: layout version "
            . (is_int($version) ? (string) $version : 'missing')
            . ' (this runtime reads ' . self::COMPILED_VERSION . ')';
    }

    private static function describeParseError(string $path, \ParseError $exception): string
    {
        if (!self::endsCompiled($path)) {
            return "$path: truncated";
        }
        return "$path: not a translation file: PHP syntax error on line "
            . $exception->getLine() . ': ' . $exception->getMessage();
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

    private static function describeUnopened(string $path, string $warning = ''): string
    {
        clearstatcache(true, $path);
        if (!file_exists($path)) {
            return "$path: missing";
        }
        if (is_dir($path)) {
            return "$path: unreadable: a directory";
        }
        if (!is_readable($path)) {
            return "$path: unreadable: Permission denied";
        }
        // "file_get_contents(x): Failed to open stream: <reason>" -> the reason.
        $colon = strrpos($warning, ': ');
        return "$path: unreadable" . ($colon === false ? '' : substr($warning, $colon));
    }

    private static function readPhm(string $path, ?string &$error): ?string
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
            $error = self::describeUnopened($path, $warning ?? '');
            return null;
        }
        return $data;
    }

    /**
     * The PHM value, checked for its two tables; null with $error set.
     * @return array{contexts: array, messages: array}|null
     */
    private static function unserializePhm(string $data, string $name, ?string &$error): ?array
    {
        // Every PHM file starts so; anything else is not handed to
        // unserialize() at all.
        $prefix = 'a:2:{s:8:"contexts";a:';
        if ($data === '' || !str_starts_with($prefix, substr($data, 0, strlen($prefix)))) {
            $error = $data === '' ? "$name: truncated" : "$name: not a translation file";
            return null;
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
            $error = $whole ? "$name: damaged" : "$name: truncated";
            return null;
        }
        if (!is_array($value) || !is_array($value['contexts'] ?? null)
            || !is_array($value['messages'] ?? null)) {
            $error = "$name: not a translation file";
            return null;
        }
        return $value;
    }

    // --- The cache of compiled copies of PHM files -------------------------

    private static function fromCachedPhm(string $path, string $directory, ?string &$error): ?self
    {
        $refusal = self::cacheDirectoryRefusal($directory);
        if ($refusal !== null) {
            $error = "$directory: cache directory refused: $refusal";
            return null;
        }
        clearstatcache(true, $path);
        $stat = @stat($path);
        if ($stat === false) {
            $error = self::describeUnopened($path);
            return null;
        }
        // The name changes with the PHM file: phrasebake replaces it by a
        // rename (a new inode), an edit in place changes its times or size.
        $real = realpath($path);
        $stem = 'phm-' . md5($real === false ? $path : $real);
        $copy = $directory . '/' . $stem . '-'
            . md5(implode(':', [$stat['ino'], $stat['size'], $stat['mtime'], $stat['ctime']]))
            . '.php';
        if (is_file($copy)) {
            $translator = self::fromFile($copy);
            if ($translator !== null) {
                return $translator;
            }
        }

        $text = self::readPhm($path, $error);
        $value = $text === null ? null : self::unserializePhm($text, $path, $error);
        if ($value === null) {
            return null;
        }
        $messages = self::compiledMessages($value['contexts'], $value['messages']);
        self::writeCopy($directory, $stem, $copy, $messages);
        $translator = new self();
        $translator->messages = $messages;
        return $translator;
    }

    /** Why the directory may not hold code, or null when it may. */
    private static function cacheDirectoryRefusal(string $directory): ?string
    {
        if (self::namesNoFile($directory)) {
            return 'not a directory';
        }
        clearstatcache(true, $directory);
        if (!is_dir($directory)) {
            return 'not a directory';
        }
        $stat = stat($directory);
        if (($stat['mode'] & 0022) !== 0) {
            return 'writable by others';
        }
        if (function_exists('posix_geteuid') && $stat['uid'] !== posix_geteuid()) {
            return 'owned by another user';
        }
        return null;
    }

    /**
     * The compiled layout of a PHM file's tables. Messages that share context,
     * source text and comment share a bucket in catalogue order, so keeping
     * the first keeps what a PHM lookup finds.
     */
    private static function compiledMessages(array $contexts, array $buckets): array
    {
        $messages = [];
        foreach ($buckets as $bucket) {
            if (!is_array($bucket)) {
                continue;
            }
            for ($k = 0; isset($bucket[$k + 3]); $k += 4) {
                [$index, $source, $comment, $translation]
                    = [$bucket[$k], $bucket[$k + 1], $bucket[$k + 2] ?? '', $bucket[$k + 3]];
                $context = $index === null ? '' : (is_int($index) ? $contexts[$index] ?? null : null);
                if (!is_string($context) || !is_string($source) || !is_string($comment)
                    || !is_string($translation)) {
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

    /**
     * Writes the copy beside its final name and renames it into place, so an
     * include never sees half a file; removes the copies of earlier versions.
     * A copy that cannot be written is no failure: the next load tries again.
     */
    private static function writeCopy(string $directory, string $stem, string $copy,
                                      array $messages): void
    {
        $code = "<?php // Compiled copy of a PHM file, written by PhmTranslator. Do not edit.\n"
            . "return ['version' => " . self::COMPILED_VERSION
            . ", 'language' => '', 'plural' => '', 'messages' => "
            . self::literal($messages) . "];\n";
        set_error_handler(static fn (): bool => true);
        try {
            $temporary = tempnam($directory, $stem . '.tmp');
            if ($temporary === false) {
                return;
            }
            if (file_put_contents($temporary, $code) !== strlen($code)
                || !chmod($temporary, 0644) || !rename($temporary, $copy)) {
                unlink($temporary);
                return;
            }
            foreach (glob($directory . '/' . $stem . '-*.php') ?: [] as $old) {
                if ($old !== $copy) {
                    unlink($old);
                }
            }
        } finally {
            restore_error_handler();
        }
    }

    /**
     * A PHP literal of an array of strings and arrays: keys are integers or
     * single-quoted strings, values single-quoted strings or arrays; only
     * '\' and ''' are escaped, so no text can leave its literal.
     */
    private static function literal(array|string $value): string
    {
        if (is_string($value)) {
            return "'" . addcslashes($value, "\\'") . "'";
        }
        $parts = [];
        foreach ($value as $key => $item) {
            $parts[] = (is_int($key) ? (string) $key : self::literal($key)) . ' => '
                . self::literal($item);
        }
        return "[\n" . implode(",\n", $parts) . "\n]";
    }
}
