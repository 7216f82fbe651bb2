<?php

// Plural lookups: translate() and tr() with a count choose the form that the
// target language's rule picks and put the number in for "%n"; what comes
// back when a form is missing or the file keeps one form only.

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\PluralRules;
use Phrasetools\Tests\Support\Catalogue;
use Phrasetools\Tests\Support\Load;
use Phrasetools\Tests\Support\WorkDirectory;

final class PluralLookupTest extends TestCase
{
    private function compileRussian(WorkDirectory $work): void
    {
        $work->compile(new Catalogue([
            ['context' => 'Files', 'source' => '%n file(s)',
             'translation' => ['%n файл', '%n файла', '%n файлов']],
            ['context' => 'Files', 'source' => '%n file(s)', 'comment' => 'on disk',
             'translation' => ['%n файл на диске', '%n файла на диске', '%n файлов на диске']],
            // Only two of the three forms translated.
            ['context' => 'Files', 'source' => '%n folder(s)', 'translation' => ['%n папка', '%n папки', '']],
            ['context' => 'Files', 'source' => '%n link(s)', 'translation' => ['', '', ''],
             'type' => 'unfinished'],
            ['context' => 'Files', 'source' => 'Copy %n times', 'translation' => 'Копировать %n раз'],
            // A form without "%n", one with it twice, one with it at the end.
            ['context' => 'Files', 'source' => '%n copy(s)',
             'translation' => ['одна копия', '%n копии из %n', 'копий: %n']],
        ], 'ru'), 'ru');
    }

    public function testCountPicksTheFormOfTheLanguage(): void
    {
        $work = new WorkDirectory();
        $this->compileRussian($work);
        $translator = Load::file($work->file('ru.phm.php'));
        $rows = [
            [0, 2], [1, 0], [2, 1], [4, 1], [5, 2], [11, 2], [12, 2], [21, 0], [22, 1],
            [111, 2], [1000001, 0], [-2, 1],
        ];
        $forms = ['файл', 'файла', 'файлов'];
        foreach ($rows as [$n, $form]) {
            $expected = "$n {$forms[$form]}";
            $this->assertSame($expected, $translator->translate('Files', '%n file(s)', null, $n), "$n");
            $this->assertSame($expected, $translator->tr('App\\Files', '%n file(s)', null, $n), "$n");
            $this->assertSame(
                "$expected на диске",
                $translator->translate('Files', '%n file(s)', 'on disk', $n),
                "$n with comment"
            );
        }
        // Without a count, the first form as it stands.
        $this->assertSame('%n файл', $translator->translate('Files', '%n file(s)'));
    }

    public function testMissingFormsAndMessagesGiveTheSourceTextWithTheCount(): void
    {
        $work = new WorkDirectory();
        $this->compileRussian($work);
        $translator = Load::file($work->file('ru.phm.php'));
        $rows = [
            ['%n folder(s)', 1, '1 папка'], ['%n folder(s)', 3, '3 папки'],
            ['%n folder(s)', 5, '5 folder(s)'], // the form is empty
            ['%n link(s)', 2, '2 link(s)'], // untranslated
            ['%n drive(s)', 7, '7 drive(s)'], // unknown
            ['Copy %n times', 3, 'Копировать 3 раз'], // not a plural message: its one text
            ['%n and %n', 2, '2 and 2'], // every %n
            ['%n copy(s)', 1, 'одна копия'], ['%n copy(s)', 21, 'одна копия'],
            ['%n copy(s)', 3, '3 копии из 3'], ['%n copy(s)', 5, 'копий: 5'],
            ['%n copy(s)', 1005, 'копий: 1005'], ['%n copy(s)', -3, '-3 копии из -3'],
        ];
        foreach ($rows as [$source, $n, $expected]) {
            $this->assertSame($expected, $translator->translate('Files', $source, null, $n), $source);
        }
        $this->assertSame('4 file(s)', $translator->translate('Other', '%n file(s)', null, 4));
        $this->assertSame('4 file(s)', $translator->translate('Files', '%n file(s)', 'other', 4));
        $this->assertSame('4 file(s)', PhmTranslator::untranslated()->tr($this, '%n file(s)', null, 4));
    }

    /** A PHM file keeps the first form only; every count gets it. */
    public function testPhmFileGivesItsOneFormForEveryCount(): void
    {
        $work = new WorkDirectory();
        $this->compileRussian($work);
        $translator = Load::file($work->file('ru.phm'));
        foreach ([1, 2, 5] as $n) {
            $this->assertSame("$n файл", $translator->translate('Files', '%n file(s)', null, $n));
            $this->assertSame(
                "$n файл на диске",
                $translator->translate('Files', '%n file(s)', 'on disk', $n)
            );
        }
        $this->assertSame('3 link(s)', $translator->translate('Files', '%n link(s)', null, 3));
    }

    /** The language decides the rule; without a known one, one form. */
    public function testTheTargetLanguageChoosesTheRule(): void
    {
        $rows = [
            ['fr', ['%n fichier', '%n fichiers'], [0 => 0, 1 => 0, 2 => 1]],
            ['de', ['%n Datei', '%n Dateien'], [0 => 1, 1 => 0, 2 => 1]],
            ['pt_BR', ['%n arquivo', '%n arquivos'], [0 => 0, 1 => 0, 2 => 1]],
            ['pt_PT', ['%n ficheiro', '%n ficheiros'], [0 => 1, 1 => 0, 2 => 1]],
            ['ja', ['%n ファイル'], [0 => 0, 1 => 0, 2 => 0]],
            ['xx', ['%n one', '%n two'], [0 => 0, 1 => 0, 2 => 0]],
        ];
        foreach ($rows as [$language, $forms, $picks]) {
            $work = new WorkDirectory();
            $work->compile(new Catalogue([
                ['context' => 'C', 'source' => '%n file(s)', 'translation' => $forms],
            ], $language), 'x');
            $translator = Load::file($work->file('x.phm.php'));
            foreach ($picks as $n => $form) {
                $this->assertSame(
                    str_replace('%n', (string) $n, $forms[$form]),
                    $translator->translate('C', '%n file(s)', null, $n),
                    "$language $n"
                );
            }
        }
    }

    /**
     * The compiled file lists the form of every small count; each agrees
     * with the rule the runtime evaluates, for every rule of the table.
     */
    public function testCountTableAgreesWithTheRules(): void
    {
        preg_match_all(
            "/^\\s*'([a-z]+)' => /m",
            file_get_contents(__DIR__ . '/../src/PluralRules.php'),
            $keys
        );
        $this->assertGreaterThan(10, count($keys[1]));
        $work = new WorkDirectory();
        foreach ($keys[1] as $rule) {
            $work->compile(new Catalogue([], $rule), $rule);
            $data = include $work->file("$rule.phm.php");
            $this->assertSame($rule, $data['plural']);
            $expected = '';
            for ($n = 0; $n < 1000; ++$n) {
                $expected .= PluralRules::formIndex($rule, $n);
            }
            $this->assertSame($expected, $data['counts'], $rule);
        }
    }

    /**
     * A compiled file written before the count table and the plural index
     * gives the same answers, from its message table alone.
     */
    public function testFilesWithoutThePluralTablesGiveTheSameAnswers(): void
    {
        $work = new WorkDirectory();
        $this->compileRussian($work);
        $data = include $work->file('ru.phm.php');
        unset($data['counts'], $data['plurals']);
        $older = $work->write('older.php', '<?php return ' . var_export($data, true) . ";\n");
        $current = Load::file($work->file('ru.phm.php'));
        $translator = Load::file($older);
        $sources = ['%n file(s)', '%n folder(s)', '%n link(s)', 'Copy %n times', '%n copy(s)',
                    '%n drive(s)'];
        foreach ($sources as $source) {
            foreach ([0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 999, 1000, 1000001, -1, -22] as $n) {
                $this->assertSame(
                    $current->translate('Files', $source, null, $n),
                    $translator->translate('Files', $source, null, $n),
                    "$source $n"
                );
            }
            $this->assertSame(
                $current->translate('Files', $source),
                $translator->translate('Files', $source),
                $source
            );
        }
    }
}
