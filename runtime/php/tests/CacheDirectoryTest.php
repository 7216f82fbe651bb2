<?php

// The cache directory of compiled copies in its safe form: no link of
// another user on the way, resolved once, no directory above it that others
// may write to (so no link swap brings in another user's code), and never a
// copy older than its PHM file, even after a rewrite in place of the same
// size in the same second. On a copy of the committed fixture.

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\Tests\Support\Load;
use Phrasetools\Tests\Support\WorkDirectory;

final class CacheDirectoryTest extends TestCase
{
    private WorkDirectory $work;
    private string $phm;

    protected function setUp(): void
    {
        $this->work = new WorkDirectory();
        $this->phm = $this->work->file('de.phm');
        copy(__DIR__ . '/fixtures/shop_de.phm', $this->phm);
        unset($GLOBALS['phrasetoolsPlantedCodeRan']);
    }

    public function testRefusesDirectoriesOthersCanWriteAbove(): void
    {
        // [directory made, its mode, cache directory asked for, refusal]
        $rows = [
            ['open', 0777, 'open/cache', $this->work->file('open') . ' is writable by others'],
            ['group', 0775, 'group/cache', $this->work->file('group') . ' is writable by others'],
            ['sticky', 01777, 'sticky/cache', null],
            ['closed', 0755, 'closed/cache', null],
        ];
        foreach ($rows as [$parent, $mode, $cache, $refusal]) {
            mkdir($this->work->file($parent));
            chmod($this->work->file($parent), $mode);
            mkdir($this->work->file($cache), 0700);
            $translator = Load::file($this->phm, $error, $this->work->file($cache));
            if ($refusal === null) {
                $this->assertNull($error, $cache);
                $this->assertSame('Ihr Warenkorb', $translator->translate('CartPage', 'Your cart'));
            } else {
                $this->assertNull($translator, $cache);
                $this->assertSame($this->work->file($cache) . ": cache directory refused: $refusal", $error);
            }
        }
        // A link of the user's own, to a directory in a safe place, is followed.
        symlink($this->work->file('closed/cache'), $this->work->file('link'));
        $this->assertNotNull(Load::file($this->phm, $error, $this->work->file('link')), $error ?? '');
        $this->assertNotNull(Load::file($this->phm, $error, $this->work->file('closed/../link/.')), $error ?? '');
    }

    public function testALinkSwapNeverRunsAnotherDirectorysCode(): void
    {
        // The application's cache is reached through a link in a directory
        // that another user may write to, so they can point the link at a
        // directory of theirs, holding a copy of their own under the name
        // the runtime gives the copy of this PHM file.
        mkdir($this->work->file('mine'), 0700);
        mkdir($this->work->file('theirs'), 0700);
        mkdir($this->work->file('shared'));
        chmod($this->work->file('shared'), 0777);
        $link = $this->work->file('shared/cache');
        symlink($this->work->file('mine'), $link);

        $first = Load::file($this->phm, $error, $link);
        $this->assertNull($first);
        $this->assertSame(
            "$link: cache directory refused: " . $this->work->file('shared') . ' is writable by others',
            $error
        );
        // Planted copies under every name a copy has had here, and the swap.
        $planted = "<?php \$GLOBALS['phrasetoolsPlantedCodeRan'] = true;\n"
            . "return ['version' => 1, 'language' => '', 'plural' => '', 'phm' => ['read' => '9999999999.0', "
            . "'md5' => ''], 'messages' => ['CartPage' => ['Your cart' => 'planted']]];\n";
        foreach (glob($this->work->file('mine') . '/*.php') ?: [] as $copy) {
            file_put_contents($this->work->file('theirs/' . basename($copy)), $planted);
        }
        $stat = stat($this->phm);
        $real = realpath($this->phm);
        foreach (
            [
                [$stat['ino'], $stat['size'], $stat['mtime'], $stat['ctime']],
                ['v2', $stat['dev'], $stat['ino'], $stat['size'], $stat['mtime'], $stat['ctime']],
            ] as $key
        ) {
            file_put_contents(
                $this->work->file('theirs/phm-' . md5($real) . '-' . md5(implode(':', $key)) . '.php'),
                $planted
            );
        }
        unlink($link);
        symlink($this->work->file('theirs'), $link);

        $swapped = Load::file($this->phm, $error, $link);
        $this->assertFalse($GLOBALS['phrasetoolsPlantedCodeRan'] ?? false, 'the planted copy ran');
        $this->assertNull($swapped);
        $this->assertStringContainsString('cache directory refused', (string) $error);
    }

    public function testRefusesLinksOfOtherUsers(): void
    {
        if (!function_exists('posix_geteuid') || posix_geteuid() !== 0) {
            $this->markTestSkipped('only root can give a link away');
        }
        // In a sticky directory, as /tmp is: a link planted by another user.
        mkdir($this->work->file('sticky'));
        chmod($this->work->file('sticky'), 01777);
        mkdir($this->work->file('mine'), 0700);
        $link = $this->work->file('sticky/cache');
        symlink($this->work->file('mine'), $link);
        lchown($link, 'nobody');
        $this->assertNull(Load::file($this->phm, $error, $link));
        $this->assertSame("$link: cache directory refused: the link $link belongs to another user", $error);
        // The same link of root's own is followed.
        lchown($link, 0);
        $this->assertNotNull(Load::file($this->phm, $error, $link), $error ?? '');
        // A directory above the cache that belongs to another user.
        chown($this->work->file('mine'), 'nobody');
        mkdir($this->work->file('mine/cache'), 0700);
        $this->assertNull(Load::file($this->phm, $error, $this->work->file('mine/cache')));
        $this->assertSame(
            $this->work->file('mine/cache') . ': cache directory refused: ' . $this->work->file('mine')
                . ' belongs to another user',
            $error
        );
    }

    public function testAnInPlaceRewriteInTheSameSecondIsNeverHidden(): void
    {
        $cache = $this->work->file('cache');
        mkdir($cache, 0700);
        $original = file_get_contents($this->phm);
        $rewritten = str_replace('Ihr Warenkorb', 'Dein Einkauf!', $original);
        $this->assertSame(strlen($original), strlen($rewritten));
        // The load, the rewrite and the next load within one second of the
        // file's times, the rewrite keeping the modification time: the state
        // the copy is named after stays the same.
        for ($attempt = 0; $attempt < 5; ++$attempt) {
            file_put_contents($this->phm, $original);
            clearstatcache();
            $before = stat($this->phm);
            $answer = Load::file($this->phm, $error, $cache)->translate('CartPage', 'Your cart');
            $this->assertSame('Ihr Warenkorb', $answer);
            $file = fopen($this->phm, 'r+');
            fwrite($file, $rewritten);
            fclose($file);
            touch($this->phm, $before['mtime']);
            clearstatcache();
            $after = stat($this->phm);
            $answer = Load::file($this->phm, $error, $cache)->translate('CartPage', 'Your cart');
            if (
                [$after['ino'], $after['size'], $after['mtime'], $after['ctime']]
                === [$before['ino'], $before['size'], $before['mtime'], $before['ctime']]
            ) {
                $this->assertSame('Dein Einkauf!', $answer);
                return;
            }
        }
        $this->markTestSkipped('could not rewrite the file within one second');
    }

    public function testACopyReadWellAfterTheLastChangeIsServedAsItIs(): void
    {
        $cache = $this->work->file('cache');
        mkdir($cache, 0700);
        clearstatcache();
        $wait = stat($this->phm)['ctime'] + 1.2 - microtime(true);
        if ($wait > 0) {
            usleep((int) ($wait * 1e6));
        }
        $this->assertNotNull(Load::file($this->phm, $error, $cache), $error ?? '');
        $copies = glob("$cache/*.php");
        $this->assertCount(1, $copies);
        // Served without a look at the PHM file: a copy edited here, even
        // its record of the file's MD5, is what the next load gives.
        file_put_contents($copies[0], str_replace(
            ["'Ihr Warenkorb'", "'md5' => '"],
            ["'Ihr Warenkorb (copy)'", "'md5' => 'x"],
            file_get_contents($copies[0])
        ));
        $this->assertSame(
            'Ihr Warenkorb (copy)',
            PhmTranslator::fromFile($this->phm, $cache)->translate('CartPage', 'Your cart')
        );
    }
}
