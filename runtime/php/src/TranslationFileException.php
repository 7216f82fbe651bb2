<?php

// SPDX-License-Identifier: Apache-2.0
//
// TranslationFileException: why a translation file did not load. The message
// is "<path>: <cause>" or "<path>: <cause>: <detail>"; cause() gives the cause
// alone, one of the constants below, so that an application can tell a
// missing file (often expected) from a damaged one (always a fault).

declare(strict_types=1);

namespace Phrasetools;

use function clearstatcache;
use function file_exists;
use function file_get_contents;
use function is_dir;
use function is_readable;
use function str_contains;
use function strrpos;
use function substr;

final class TranslationFileException extends \RuntimeException
{
    /** There is no such file (an empty name or one holding a NUL byte included). */
    public const MISSING = 'missing';
    /** The file exists but cannot be read; the detail says why. */
    public const UNREADABLE = 'unreadable';
    /** The file holds something else than a catalogue of this runtime. */
    public const NOT_A_TRANSLATION_FILE = 'not a translation file';
    /** The file was cut short on its way to the disk. */
    public const TRUNCATED = 'truncated';
    /** A PHM file of full length whose value does not read. */
    public const DAMAGED = 'damaged';
    /** The cache directory may not hold code; the path is the directory's. */
    public const CACHE_DIRECTORY_REFUSED = 'cache directory refused';

    public function __construct(
        private string $path,
        private string $cause,
        private string $detail = '',
        ?\Throwable $previous = null
    ) {
        parent::__construct("$path: $cause" . ($detail === '' ? '' : ": $detail"), 0, $previous);
    }

    /** The file (or cache directory) that did not load, as the caller named it. */
    public function path(): string
    {
        return $this->path;
    }

    /** One of the constants of this class. */
    public function cause(): string
    {
        return $this->cause;
    }

    /** What more there is to say about the cause; often empty. */
    public function detail(): string
    {
        return $this->detail;
    }

    /**
     * The failure for a file that could not be opened: missing, a directory
     * or unreadable, with the reason of PHP's warning when there was one.
     *
     * @internal
     */
    public static function unopened(string $path, string $warning = ''): self
    {
        clearstatcache(true, $path);
        if (!file_exists($path)) {
            return new self($path, self::MISSING);
        }
        if (is_dir($path)) {
            return new self($path, self::UNREADABLE, 'a directory');
        }
        if (!is_readable($path)) {
            return new self($path, self::UNREADABLE, 'Permission denied');
        }
        // "file_get_contents(x): Failed to open stream: <reason>" -> the reason.
        $colon = strrpos($warning, ': ');
        return new self($path, self::UNREADABLE, $colon === false ? '' : substr($warning, $colon + 2));
    }

    /**
     * Whether no file can have this name: PHP's file functions throw for an
     * empty name or one holding a NUL byte (a locale taken from a request,
     * say) instead of failing, so such a name is taken as missing before any
     * of them sees it.
     *
     * @internal
     */
    public static function namesNoFile(string $path): bool
    {
        return $path === '' || str_contains($path, "\0");
    }
}
