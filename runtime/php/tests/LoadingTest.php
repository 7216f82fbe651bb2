<?php

// The two forms of loading: fromFile() and fromString() throw a
// TranslationFileException whose cause() names what is wrong, and
// tryFromFile() and forLocale() translate if they can, without a throw or a
// warning. On copies of the committed fixture, so they run without a build.

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\Tests\Support\WorkDirectory;
use Phrasetools\TranslationFileException;

final class LoadingTest extends TestCase
{
    private WorkDirectory $work;

    protected function setUp(): void
    {
        $this->work = new WorkDirectory();
        foreach (['shop_de.phm', 'shop_de.phm.php'] as $file) {
            copy(__DIR__ . "/fixtures/$file", $this->work->file($file));
        }
    }

    public function testFailuresThrowTheirCause(): void
    {
        $phm = file_get_contents($this->work->file('shop_de.phm'));
        $compiled = file_get_contents($this->work->file('shop_de.phm.php'));
        mkdir($this->work->file('directory.phm'));
        mkdir($this->work->file('open'), 0700);
        chmod($this->work->file('open'), 0777);
        // [file name, bytes to write or null, cache directory, cause, detail]
        $rows = [
            ['none.phm', null, null, TranslationFileException::MISSING, ''],
            ['none.phm.php', null, null, TranslationFileException::MISSING, ''],
            ['directory.phm', null, null, TranslationFileException::UNREADABLE, 'a directory'],
            ['text.phm', "just text\n", null, TranslationFileException::NOT_A_TRANSLATION_FILE, ''],
            ['other.phm.php', "<?php return 7;\n", null, TranslationFileException::NOT_A_TRANSLATION_FILE, ''],
            ['cut.phm', substr($phm, 0, 100), null, TranslationFileException::TRUNCATED, ''],
            ['cut.phm.php', substr($compiled, 0, 200), null, TranslationFileException::TRUNCATED, ''],
            ['damaged.phm', str_replace('s:4:"Page"', 's:5:"Page"', $phm), null,
                TranslationFileException::DAMAGED, ''],
            ['shop_de.phm', null, 'open', TranslationFileException::CACHE_DIRECTORY_REFUSED, 'writable by others'],
        ];
        foreach ($rows as [$name, $bytes, $cache, $cause, $detail]) {
            $path = $bytes === null ? $this->work->file($name) : $this->work->write($name, $bytes);
            $cacheDirectory = $cache === null ? null : $this->work->file($cache);
            try {
                PhmTranslator::fromFile($path, $cacheDirectory);
                $this->fail("$name loaded");
            } catch (TranslationFileException $exception) {
                $this->assertSame($cause, $exception->cause(), $name);
                $this->assertSame($detail, $exception->detail(), $name);
                $where = $cacheDirectory ?? $path;
                $this->assertSame($where, $exception->path(), $name);
                $this->assertSame(
                    "$where: $cause" . ($detail === '' ? '' : ": $detail"),
                    $exception->getMessage(),
                    $name
                );
            }
            $this->assertNull(PhmTranslator::tryFromFile($path, $cacheDirectory), $name);
        }
        $this->assertNotNull(PhmTranslator::tryFromFile($this->work->file('shop_de.phm.php')));

        $this->expectException(TranslationFileException::class);
        $this->expectExceptionMessage('PHM data: truncated');
        PhmTranslator::fromString(substr($phm, 0, 40));
    }

    public function testAParseErrorIsThePreviousException(): void
    {
        $path = $this->work->write('broken.phm.php', "<?php\nreturn [[;\n]];\n");
        try {
            PhmTranslator::fromFile($path);
            $this->fail('a file that does not compile loaded');
        } catch (TranslationFileException $exception) {
            $this->assertSame(TranslationFileException::NOT_A_TRANSLATION_FILE, $exception->cause());
            $this->assertInstanceOf(\ParseError::class, $exception->getPrevious());
        }
    }

    public function testForLocaleReportsFailuresButNotMissingFiles(): void
    {
        $this->work->write('shop_de_AT.phm.php', "<?php return 'no catalogue';\n");
        $failures = [];
        $report = function (TranslationFileException $failure) use (&$failures): void {
            $failures[] = $failure->cause();
        };
        $pattern = $this->work->file('shop_%s.phm.php');
        $this->assertSame('Ihr Warenkorb', PhmTranslator::forLocale($pattern, 'de_AT', null, $report)
            ->translate('CartPage', 'Your cart'));
        $this->assertSame([TranslationFileException::NOT_A_TRANSLATION_FILE], $failures);

        $failures = [];
        $this->assertSame('Your cart', PhmTranslator::forLocale($pattern, 'fr_FR', null, $report)
            ->translate('CartPage', 'Your cart'));
        $this->assertSame([], $failures);
        // Without a callback nothing is reported, and nothing is thrown.
        $this->assertSame('Ihr Warenkorb', PhmTranslator::forLocale($pattern, 'de_AT')
            ->translate('CartPage', 'Your cart'));
    }

    public function testAnEmptyCommentIsNone(): void
    {
        foreach (['shop_de.phm.php', 'shop_de.phm'] as $file) {
            $translator = PhmTranslator::fromFile($this->work->file($file));
            foreach ([[null, null], ['', null], [null, 2], ['', 2]] as [$comment, $n]) {
                $this->assertSame(
                    $translator->translate('CartPage', 'Your cart', null, $n),
                    $translator->translate('CartPage', 'Your cart', $comment, $n),
                    "$file " . var_export([$comment, $n], true)
                );
                $this->assertSame(
                    $n === null ? '%n Artikel' : "$n Artikel",
                    $translator->translate('CartPage', '%n item(s)', $comment, $n),
                    $file
                );
                $this->assertSame(
                    'Order',
                    $translator->translate('CartPage', 'Order', $comment, $n),
                    $file
                );
            }
        }
    }
}
