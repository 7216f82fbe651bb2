<?php

// What an application calls besides translate(): has(), fill(), tr(),
// language(), choosing a file by locale, and how file names are found.

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\Tests\Support\Catalogue;
use Phrasetools\Tests\Support\Load;
use Phrasetools\Tests\Support\WorkDirectory;

final class TranslatorApiTest extends TestCase
{
    public function testFillsPlaceholdersInOnePass(): void
    {
        $rows = [
            ['%1 of %2', [3, 5], '3 of 5'],
            ['%2, then %1', ['a', 'b'], 'b, then a'],
            ['%1 and %1', ['x'], 'x and x'],
            ['%1 %2 %3', ['only'], 'only %2 %3'],
            ['%1', ['holds %2'], 'holds %2'],
            ['%1%10', ['a'], 'aa0'],
            ['100%', [7], '100%'],
            ['%%1', ['x'], '%x'],
            ['%0 %1', ['x'], '%0 x'],
            ['%9', [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], '9'],
            ['%1', [1.5], '1.5'],
            ['no placeholders', [], 'no placeholders'],
            ['%1', [], '%1'],
        ];
        foreach ($rows as [$text, $arguments, $expected]) {
            $this->assertSame($expected, PhmTranslator::fill($text, ...$arguments), $text);
        }
    }

    public function testTrUsesTheClassNameWithoutNamespace(): void
    {
        $work = new WorkDirectory();
        $work->compile(new Catalogue([
            ['context' => 'TranslatorApiTest', 'source' => 'Hello', 'translation' => 'Hallo'],
            ['context' => 'Page', 'source' => 'Hello', 'translation' => 'Servus'],
        ]), 'de');
        foreach (['de.phm', 'de.phm.php'] as $name) {
            $translator = Load::file($work->file($name));
            $this->assertSame('Hallo', $translator->tr($this, 'Hello'), $name);
            $this->assertSame('Hallo', $translator->tr(self::class, 'Hello'), $name);
            $this->assertSame('Servus', $translator->tr('Page', 'Hello'), $name);
            $this->assertSame('Servus', $translator->tr('\\Shop\\Page', 'Hello'), $name);
            $this->assertSame('Hello', $translator->tr('Other', 'Hello'), $name);
        }
        $this->assertSame('de', Load::file($work->file('de.phm.php'))->language());
        $this->assertSame('', Load::file($work->file('de.phm'))->language());
        $this->assertSame('', PhmTranslator::untranslated()->language());
        $this->assertFalse(PhmTranslator::untranslated()->has('Page', 'Hello'));
        $this->assertSame('Hello', (new PhmTranslator())->translate('Page', 'Hello'));
    }

    public function testChoosesFileByLocaleWithFallback(): void
    {
        $work = new WorkDirectory();
        foreach (['de' => 'Hallo', 'de_CH' => 'Grüezi', 'fr' => 'Bonjour'] as $locale => $hello) {
            $work->compile(new Catalogue([
                ['context' => 'Main', 'source' => 'Hello', 'translation' => $hello],
            ], $locale), "shop_$locale");
        }
        $work->write('shop_it.phm.php', "<?php\nreturn [\n");
        $rows = [
            ['de_CH', 'Grüezi', null],
            ['de_AT', 'Hallo', null],
            ['de-AT', 'Hallo', null],
            ['de_AT.UTF-8', 'Hallo', null],
            ['de_AT@euro', 'Hallo', null],
            ['de', 'Hallo', null],
            ['fr_FR', 'Bonjour', null],
            ['en_US', 'Hello', null],
            ['', 'Hello', null],
            ['it_IT', 'Hello', $work->file('shop_it.phm.php') . ': truncated'],
        ];
        foreach ($rows as [$locale, $expected, $expectedError]) {
            $translator = Load::locale($work->file('shop_%s.phm.php'), $locale, $error);
            $this->assertSame($expected, $translator->translate('Main', 'Hello'), $locale);
            $this->assertSame($expectedError, $error, $locale);
        }
        // A locale from a request names no other file, by a path or by a
        // stream, though one is there to be found from the working directory.
        mkdir($work->file('sub'));
        copy($work->file('shop_de.phm.php'), $work->file('sub/de.phm.php'));
        $directory = getcwd();
        try {
            chdir($work->path);
            $locales = ['sub/de', 'de/../sub/de', "sub/de\0", 'php://filter/resource=sub/de'];
            foreach ($locales as $locale) {
                $translator = Load::locale('%s.phm.php', $locale, $error);
                $this->assertSame('Hello', $translator->translate('Main', 'Hello'), $locale);
                $this->assertNull($error, $locale);
            }
        } finally {
            chdir($directory);
        }
        // The PHM files work the same way.
        $this->assertSame('Hallo', Load::locale($work->file('shop_%s.phm'), 'de_AT')
            ->translate('Main', 'Hello'));
    }

    public function testRelativeNamesStartFromTheWorkingDirectory(): void
    {
        $work = new WorkDirectory();
        $work->compile(new Catalogue([
            ['context' => 'Main', 'source' => 'Hello', 'translation' => 'Hallo'],
        ]), 'de');
        mkdir($work->file('elsewhere'));
        $directory = getcwd();
        $includePath = get_include_path();
        try {
            chdir($work->path);
            $this->assertSame('Hallo', Load::file('de.phm.php')->translate('Main', 'Hello'));
            $this->assertSame('Hallo', Load::file('de.phm')->translate('Main', 'Hello'));
            // The include path is not searched.
            chdir($work->file('elsewhere'));
            set_include_path($work->path);
            $this->assertNull(Load::file('de.phm.php', $error));
            $this->assertSame('de.phm.php: missing', $error);
        } finally {
            chdir($directory);
            set_include_path($includePath);
        }
    }
}
