<?php

// The cache directory for PHM files: a compiled copy written once, served
// from then on, rebuilt when the PHM file changes, and refused in a
// directory that others could write code into.

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\Tests\Support\Catalogue;
use Phrasetools\Tests\Support\Load;
use Phrasetools\Tests\Support\WorkDirectory;

final class PhmCacheTest extends TestCase
{
    private WorkDirectory $work;
    private string $cache;

    protected function setUp(): void
    {
        $this->work = new WorkDirectory();
        $this->cache = $this->work->file('cache');
        mkdir($this->cache, 0700);
        $this->compile('Hallo');
    }

    private function compile(string $hello): void
    {
        $this->work->compile(new Catalogue([
            ['context' => 'Main', 'source' => 'Hello', 'translation' => $hello],
        ]), 'de');
    }

    private function load(?string &$error = null): ?PhmTranslator
    {
        return Load::file($this->work->file('de.phm'), $error, $this->cache);
    }

    /** @return list<string> */
    private function cacheFiles(): array
    {
        return array_values(array_diff(scandir($this->cache), ['.', '..']));
    }

    public function testServesCopyAndRebuildsItWhenThePhmFileChanges(): void
    {
        $this->assertSame('Hallo', $this->load()->translate('Main', 'Hello'));
        $files = $this->cacheFiles();
        $this->assertCount(1, $files);
        $this->assertMatchesRegularExpression('/^phm-[0-9a-f]{32}-[0-9a-f]{32}\.php$/', $files[0]);
        $this->assertSame(0644, fileperms("$this->cache/$files[0]") & 0777);

        // The copy is what a later load reads.
        $copy = "$this->cache/$files[0]";
        file_put_contents($copy, str_replace("'Hallo'", "'Hallo (copy)'", file_get_contents($copy)));
        $this->assertSame('Hallo (copy)', $this->load()->translate('Main', 'Hello'));

        // phrasebake replaces the PHM file; the next load builds a new copy
        // and removes the old one.
        $this->compile('Grüß Gott');
        $this->assertSame('Grüß Gott', $this->load()->translate('Main', 'Hello'));
        $files = $this->cacheFiles();
        $this->assertCount(1, $files);
        $this->assertNotSame($copy, "$this->cache/$files[0]");

        // A damaged copy is rebuilt.
        file_put_contents("$this->cache/$files[0]", "<?php\nreturn [");
        $this->assertSame('Grüß Gott', $this->load()->translate('Main', 'Hello'));
        $this->assertSame('Grüß Gott', Load::file("$this->cache/$files[0]")
            ->translate('Main', 'Hello'));
    }

    public function testRefusesDirectoriesOthersCanWrite(): void
    {
        $rows = [[0777, 'writable by others'], [0770, 'writable by others'],
                 [0702, 'writable by others']];
        foreach ($rows as [$mode, $reason]) {
            chmod($this->cache, $mode);
            $this->assertNull($this->load($error), decoct($mode));
            $this->assertSame("$this->cache: cache directory refused: $reason", $error);
        }
        $this->assertSame([], $this->cacheFiles());
        chmod($this->cache, 0755);
        $this->assertNotNull($this->load());

        $this->assertNull(Load::file(
            $this->work->file('de.phm'),
            $error,
            $this->work->file('de.ts')
        ));
        $this->assertSame(
            $this->work->file('de.ts') . ': cache directory refused: not a directory',
            $error
        );
    }

    public function testRefusesDirectoriesOfOtherUsers(): void
    {
        if (!function_exists('posix_geteuid') || posix_geteuid() !== 0) {
            $this->markTestSkipped('only root can give a directory away');
        }
        chown($this->cache, 'nobody');
        $this->assertNull($this->load($error));
        $this->assertSame("$this->cache: cache directory refused: owned by another user", $error);
    }

    public function testFailuresOfThePhmFileAreNamed(): void
    {
        $phm = $this->work->file('de.phm');
        file_put_contents($phm, substr(file_get_contents($phm), 0, 30));
        $this->assertNull($this->load($error));
        $this->assertSame("$phm: truncated", $error);
        unlink($phm);
        $this->assertNull($this->load($error));
        $this->assertSame("$phm: missing", $error);
        $this->assertSame([], $this->cacheFiles());
    }
}
