<?php

// The compiled PHP file and the PHM file of the same catalogue give the same
// answers for every message, and both agree with what the PHM file holds
// when read with unserialize() alone; so does the compiled copy that the
// cache directory keeps of the PHM file.

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\Tests\Support\Catalogue;
use Phrasetools\Tests\Support\Load;
use Phrasetools\Tests\Support\WorkDirectory;

final class CompiledMatchesPhmTest extends TestCase
{
    /** @return array<string, array{Catalogue, list<string>}> */
    public static function catalogues(): array
    {
        $finished = fn (string $context, string $source, string|array $translation,
                        string $comment = ''): array
            => compact('context', 'source', 'translation', 'comment');
        $unfinished = fn (string $context, string $source, string|array $translation,
                          string $comment = ''): array
            => compact('context', 'source', 'translation', 'comment') + ['type' => 'unfinished'];

        $mixed = [
            $finished('Main', 'Help', 'Hilfe'),
            $unfinished('Main', 'Quit', 'Beenden'),
            $unfinished('Main', 'Close', ''),
            $finished('Main', 'Empty', ''),
            ['context' => 'Main', 'source' => 'Gone', 'translation' => 'Weg', 'type' => 'obsolete'],
            $unfinished('', 'Open', 'Öffnen', 'verb'),
            $finished('', 'Open', 'Offen', 'adjective'),
        ];
        $generated = [];
        for ($i = 0; $i < 300; ++$i) {
            $make = $i % 4 === 0 ? $unfinished : $finished;
            $generated[] = $make(
                "Context" . ($i % 13),
                "Message $i",
                $i % 9 === 0 ? '' : "Nachricht $i",
                $i % 5 === 0 ? "note $i" : ''
            );
        }
        return [
            'multibyte' => [new Catalogue([
                $finished('Menü', 'Öffnen…', '開く', '😀'),
                $finished('Меню', 'naïve & "quoted"; {braces}', 'наивный & «в кавычках»'),
                $finished('Menü', 'Beta', 'Бета 😀'),
                $finished('', 'ß', 'ẞ'),
            ], 'ru'), []],
            'empty contexts and comments' => [new Catalogue([
                $finished('', 'Open', 'Öffnen'),
                $finished('', 'Open', 'Offen', 'adjective'),
                $finished('', 'Open', 'Aufmachen', 'verb'),
                $finished('Main', 'Open', 'Öffne'),
                $finished('Main', '', 'Leer'),
                $finished('', 'Save', 'Speichern', 'Main'),
            ]), []],
            'colliding hashes' => [new Catalogue([
                // Every order of three texts gives the same hash.
                $finished('A', 'B', 'ab', 'C'),
                $finished('B', 'A', 'ba', 'C'),
                $finished('C', 'B', 'cb', 'A'),
                $finished('A', 'C', 'ac', 'B'),
                $finished('B', 'C', 'bc', 'A'),
                $finished('C', 'A', 'ca', 'B'),
                $finished('Main', 'Help', 'Hilfe'),
                $finished('Help', 'Main', 'Start'),
            ]), []],
            'untranslated and obsolete' => [new Catalogue($mixed), []],
            'without unfinished messages' => [new Catalogue($mixed), ['-nounfinished']],
            'numerus messages' => [new Catalogue([
                $finished('Cart', '%n item(s)', ['%n Artikel', '%n Artikel']),
                $finished('Cart', '%n file(s)', ['%n файл', '%n файла', '%n файлов'], 'ru'),
                $unfinished('Cart', '%n day(s)', ['', '%n Tage']),
                $finished('Cart', '%n box(es)', ['%n Kiste']),
            ], 'ru'), []],
            'texts that PHP reads as integer keys' => [new Catalogue([
                $finished('0', '1', 'eins'),
                $finished('0', '01', 'null-eins'),
                $finished('12', '-5', 'minus fünf'),
                $finished('12', '9223372036854775808', 'zu groß'),
                $finished('12', '1.5', 'anderthalb'),
                $finished('', '0', 'null'),
            ]), []],
            'many messages' => [new Catalogue($generated), []],
        ];
    }

    /** @dataProvider catalogues */
    public function testEveryMessageGivesTheSameAnswer(Catalogue $catalogue, array $options): void
    {
        $work = new WorkDirectory();
        $work->compile($catalogue, 'de', ...$options);
        $phmData = file_get_contents($work->file('de.phm'));
        mkdir($work->file('cache'), 0700);

        $compiled = Load::file($work->file('de.phm.php'), $error);
        $this->assertNull($error);
        $phm = Load::file($work->file('de.phm'), $error);
        $this->assertNull($error);
        $cached = Load::file($work->file('de.phm'), $error, $work->file('cache'));
        $this->assertNull($error);
        $fromCache = Load::file($work->file('de.phm'), $error, $work->file('cache'));
        $this->assertNull($error);
        $this->assertSame($catalogue->language, $compiled->language());

        foreach ($catalogue->lookups() as [$context, $source, $comment]) {
            $reference = Catalogue::phmAnswer($phmData, $context, $source, $comment);
            $expected = $reference ?? $source;
            $what = var_export([$context, $source, $comment], true);
            foreach (
                ['compiled' => $compiled, 'phm' => $phm, 'cached' => $cached,
                      'from cache' => $fromCache] as $kind => $translator
            ) {
                $this->assertSame(
                    $expected,
                    $translator->translate($context, $source, $comment),
                    "$kind: $what"
                );
                $this->assertSame(
                    $reference !== null,
                    $translator->has($context, $source, $comment),
                    "$kind has(): $what"
                );
                if ($comment === '') {
                    $this->assertSame(
                        $expected,
                        $translator->translate($context, $source),
                        "$kind without comment: $what"
                    );
                    $this->assertSame(
                        $expected,
                        $translator->tr("App\\Pages\\$context", $source),
                        "$kind tr(): $what"
                    );
                }
                if ($context === '') {
                    $this->assertSame(
                        $expected,
                        $translator->translate(null, $source, $comment),
                        "$kind null context: $what"
                    );
                }
            }
        }
    }

    /** The compiled file carries every form of a numerus message. */
    public function testNumerusMessagesKeepEveryForm(): void
    {
        $work = new WorkDirectory();
        $work->compile(new Catalogue([
            ['context' => 'Cart', 'source' => '%n file(s)',
             'translation' => ['%n файл', '%n файла', '%n файлов']],
        ], 'ru'), 'ru');
        $data = include $work->file('ru.phm.php');
        $counts = $data['counts'] ?? null;
        $this->assertIsString($counts);
        $this->assertSame(['version' => 1, 'language' => 'ru', 'plural' => 'ru', 'counts' => $counts,
            'messages' => [
                'Cart' => ['%n file(s)' => ['' => ['%n файл', '%n файла', '%n файлов']]],
            ],
            // The plural index: each form split at its "%n".
            'plurals' => [
                'Cart' => ['%n file(s)' => [['', ' файл'], ['', ' файла'], ['', ' файлов']]],
            ],
        ], $data);
    }
}
