<?php

// SPDX-License-Identifier: Apache-2.0
//
// PhmCache: serves a PHM file from a compiled copy kept in a cache directory
// (phm-<hash of the path>-<hash of the file's state>.php), so that a request
// loads it with an include, as it loads a compiled file, instead of paying
// for unserialize(). The copy is code that every request runs, so the
// directory is used only in the safe form for such directories: resolved
// once, without following a link that another user owns, and used only by
// that resolved path; it and every directory above it belong to the user PHP
// runs as (or root, above it) and nobody else may write to them (a sticky
// directory such as /tmp aside, whose entries others cannot replace).
//
// A copy is named after the PHM file's device, inode, size and times, and
// records when its bytes were read and their MD5. Times have whole seconds
// here, so a file rewritten in place within the second of its last change
// keeps the name: a copy read in that second is served only while the
// file's bytes still have its MD5, and one read later is served as it is.

declare(strict_types=1);

namespace Phrasetools;

use function addcslashes;
use function array_shift;
use function array_unshift;
use function chmod;
use function clearstatcache;
use function dirname;
use function explode;
use function file_put_contents;
use function function_exists;
use function getcwd;
use function glob;
use function implode;
use function is_file;
use function is_int;
use function is_string;
use function lstat;
use function md5;
use function microtime;
use function posix_geteuid;
use function readlink;
use function realpath;
use function rename;
use function restore_error_handler;
use function set_error_handler;
use function sprintf;
use function stat;
use function strlen;
use function strrpos;
use function substr;
use function tempnam;
use function unlink;

/** @internal */
final class PhmCache
{
    /** How many links a cache path may pass through, as the kernel allows. */
    private const MAXIMUM_LINKS = 40;

    /**
     * The messages of the PHM file in the compiled layout (see CompiledFile),
     * from its copy when there is a current one.
     *
     * @return array<int|string, mixed>
     * @throws TranslationFileException
     */
    public static function messages(string $path, string $directory): array
    {
        $resolved = self::safeDirectory($directory);
        clearstatcache(true, $path);
        $stat = @stat($path);
        if ($stat === false) {
            throw TranslationFileException::unopened($path);
        }
        $real = realpath($path);
        $stem = 'phm-' . md5($real === false ? $path : $real);
        $copy = "$resolved/$stem-" . md5(self::stateKey($stat)) . '.php';
        $data = null;
        if (is_file($copy)) {
            try {
                $data = CompiledFile::load($copy);
            } catch (TranslationFileException) {
                // A damaged copy is rebuilt below.
            }
        }
        $read = $data['phm']['read'] ?? null;
        if (is_string($read) && self::settled((float) $read, $stat)) {
            return $data['messages'];
        }

        // No copy, or one read in the second of the file's last change: the
        // file's bytes decide whether that copy still holds them.
        $started = microtime(true);
        $bytes = PhmFile::read($path);
        $digest = md5($bytes);
        $current = $data !== null && ($data['phm']['md5'] ?? null) === $digest;
        $messages = $current ? $data['messages'] : PhmFile::compiledMessages(PhmFile::tables($bytes, $path));
        clearstatcache(true, $path);
        $after = @stat($path);
        if (
            $after !== false && self::stateKey($after) === self::stateKey($stat)
            && (!$current || self::settled($started, $stat))
        ) {
            self::writeCopy($resolved, $stem, $copy, $messages, $started, $digest);
        }
        return $messages;
    }

    /**
     * Whether a copy of the file's bytes read at the time $read holds what
     * the file holds for as long as its state keeps the copy's name: the
     * read began over a second after the file's last change, so a later
     * change falls in another second. File times come from a clock that may
     * lag the one microtime() reads by a tick; a tenth of a second covers it.
     *
     * @param array<int|string, int> $stat
     */
    private static function settled(float $read, array $stat): bool
    {
        return $read >= $stat['ctime'] + 1.1;
    }

    /** @param array<int|string, int> $stat */
    private static function stateKey(array $stat): string
    {
        return implode(':', ['v2', $stat['dev'], $stat['ino'], $stat['size'], $stat['mtime'], $stat['ctime']]);
    }

    /**
     * The directory with every link resolved by hand, each step checked, so
     * that what is checked is what the copies are read from: a link that
     * belongs to neither the user nor root is refused, so is a directory on
     * the way that others could change (see checkPassed()), and the
     * directory itself must be the user's and closed to others.
     *
     * @throws TranslationFileException
     */
    private static function safeDirectory(string $directory): string
    {
        if (TranslationFileException::namesNoFile($directory)) {
            throw self::refused($directory, 'not a directory');
        }
        if (!function_exists('posix_geteuid')) {
            throw self::refused($directory, 'the posix extension is missing, so the user PHP runs as is unknown');
        }
        $user = posix_geteuid();
        clearstatcache();
        $start = $directory[0] === '/' ? $directory : getcwd() . '/' . $directory;
        $pending = explode('/', $start);
        $resolved = '';
        $links = 0;
        $checked = [];
        while ($pending !== []) {
            $part = array_shift($pending);
            if ($part === '' || $part === '.') {
                continue;
            }
            if ($part === '..') {
                $resolved = substr($resolved, 0, (int) strrpos($resolved, '/'));
                continue;
            }
            // Every directory passed on the way, the ones that hold a link
            // included, is one whose entries only the user or root may
            // replace.
            $checked[$resolved] ??= self::checkPassed($directory, $resolved === '' ? '/' : $resolved, $user);
            $next = "$resolved/$part";
            $stat = @lstat($next);
            if ($stat === false) {
                throw self::refused($directory, 'not a directory');
            }
            if (($stat['mode'] & 0170000) === 0120000) {
                if ($stat['uid'] !== $user && $stat['uid'] !== 0) {
                    throw self::refused($directory, "the link $next belongs to another user");
                }
                $target = @readlink($next);
                if ($target === false || $target === '' || ++$links > self::MAXIMUM_LINKS) {
                    throw self::refused($directory, "the link $next does not resolve");
                }
                if ($target[0] === '/') {
                    $resolved = '';
                }
                array_unshift($pending, ...explode('/', $target));
                continue;
            }
            if (($stat['mode'] & 0170000) !== 0040000) {
                throw self::refused($directory, 'not a directory');
            }
            $resolved = $next;
        }
        clearstatcache();
        $stat = @lstat($resolved === '' ? '/' : $resolved);
        if ($stat === false) {
            throw self::refused($directory, 'not a directory');
        }
        if (($stat['mode'] & 0022) !== 0) {
            throw self::refused($directory, 'writable by others');
        }
        if ($stat['uid'] !== $user) {
            throw self::refused($directory, 'owned by another user');
        }
        return $resolved === '' ? '/' : $resolved;
    }

    /**
     * Refuses a directory on the way to the cache directory unless it
     * belongs to the user or root and is closed to others or sticky (where
     * others cannot replace what is not theirs).
     *
     * @throws TranslationFileException
     */
    private static function checkPassed(string $directory, string $passed, int $user): true
    {
        $stat = @lstat($passed);
        if ($stat === false) {
            throw self::refused($directory, 'not a directory');
        }
        if ($stat['uid'] !== $user && $stat['uid'] !== 0) {
            throw self::refused($directory, "$passed belongs to another user");
        }
        if (($stat['mode'] & 0022) !== 0 && ($stat['mode'] & 01000) === 0) {
            throw self::refused($directory, "$passed is writable by others");
        }
        return true;
    }

    private static function refused(string $directory, string $reason): TranslationFileException
    {
        return new TranslationFileException($directory, TranslationFileException::CACHE_DIRECTORY_REFUSED, $reason);
    }

    /**
     * Writes the copy beside its final name and renames it into place, so an
     * include never sees half a file; removes the copies of earlier versions.
     * A copy that cannot be written is no failure: the next load tries again.
     *
     * @param array<int|string, mixed> $messages
     */
    private static function writeCopy(
        string $directory,
        string $stem,
        string $copy,
        array $messages,
        float $read,
        string $digest
    ): void {
        $code = "<?php // Compiled copy of a PHM file, written by Phrasetools\\PhmCache. Do not edit.\n"
            . "return ['version' => " . CompiledFile::VERSION . ", 'language' => '', 'plural' => '',\n"
            . "'phm' => " . self::literal(['read' => sprintf('%.6F', $read), 'md5' => $digest]) . ",\n"
            . "'messages' => " . self::literal($messages) . "];\n";
        set_error_handler(static fn (): bool => true);
        try {
            $temporary = tempnam($directory, $stem . '.tmp');
            if ($temporary === false) {
                return;
            }
            // tempnam() falls back to the system's directory when it cannot
            // write here; a copy is made only in the checked directory.
            if (
                dirname($temporary) !== $directory || file_put_contents($temporary, $code) !== strlen($code)
                || !chmod($temporary, 0644) || !rename($temporary, $copy)
            ) {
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
     *
     * @param array<int|string, mixed>|string $value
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
