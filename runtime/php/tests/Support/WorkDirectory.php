<?php

// A temporary directory for one test, removed afterwards, and the real
// phrasebake program run in it.

declare(strict_types=1);

namespace Phrasetools\Tests\Support;

use PHPUnit\Framework\TestCase;

final class WorkDirectory
{
    public readonly string $path;

    public function __construct()
    {
        $this->path = sys_get_temp_dir() . '/phm-translator-test-' . bin2hex(random_bytes(6));
        mkdir($this->path, 0700);
    }

    public function __destruct()
    {
        self::remove($this->path);
    }

    public function file(string $name): string
    {
        return $this->path . '/' . $name;
    }

    public function write(string $name, string $bytes): string
    {
        file_put_contents($this->file($name), $bytes);
        return $this->file($name);
    }

    /**
     * Runs phrasebake with the arguments in this directory; returns its
     * standard error, or throws when it fails. Without the program the
     * test is skipped.
     */
    public function phrasebake(string ...$arguments): string
    {
        $program = getenv('PHRASEBAKE');
        if ($program === false || $program === '') {
            TestCase::markTestSkipped('needs the phrasebake program (PHRASEBAKE names it; CTest sets it)');
        }
        $command = escapeshellarg($program) . ' '
            . implode(' ', array_map('escapeshellarg', $arguments));
        $process = proc_open(
            $command,
            [1 => ['pipe', 'w'], 2 => ['pipe', 'w']],
            $pipes,
            $this->path
        );
        stream_get_contents($pipes[1]);
        $errors = stream_get_contents($pipes[2]);
        $status = proc_close($process);
        if ($status !== 0) {
            throw new \RuntimeException("phrasebake failed ($status): $errors");
        }
        return $errors;
    }

    /** Compiles the catalogue into NAME.phm and NAME.phm.php. */
    public function compile(Catalogue $catalogue, string $name, string ...$options): void
    {
        $this->write("$name.ts", $catalogue->tsDocument());
        $this->phrasebake('-silent', '-phparray', ...[...$options, "$name.ts"]);
    }

    private static function remove(string $path): void
    {
        if (is_dir($path) && !is_link($path)) {
            chmod($path, 0700);
            foreach (scandir($path) as $entry) {
                if ($entry !== '.' && $entry !== '..') {
                    self::remove("$path/$entry");
                }
            }
            rmdir($path);
        } elseif (file_exists($path) || is_link($path)) {
            unlink($path);
        }
    }
}
