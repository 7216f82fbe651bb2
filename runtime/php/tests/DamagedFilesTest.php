<?php

// Files that are cut short, random or crafted: a load either fails and names
// its cause or gives a translator, and no lookup ever throws, warns or gives
// anything but a string.

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\Tests\Support\Catalogue;
use Phrasetools\Tests\Support\Load;
use Phrasetools\Tests\Support\WorkDirectory;

final class DamagedFilesTest extends TestCase
{
    private WorkDirectory $work;
    /** @var list<string> */
    private array $errors = [];

    protected function setUp(): void
    {
        $this->work = new WorkDirectory();
        // Every warning, notice or deprecation reaches this handler; none
        // may arise. Like every handler that follows PHP's convention, it
        // passes over what error_reporting() leaves out, as it does for an
        // '@' (the include of a file that cannot be opened).
        set_error_handler(function (int $level, string $message, string $file, int $line): bool {
            if ((error_reporting() & $level) !== 0) {
                $this->errors[] = "$message at $file:$line";
            }
            return true;
        });
    }

    protected function tearDown(): void
    {
        restore_error_handler();
        $this->assertSame([], $this->errors);
    }

    private function compileSmall(): void
    {
        $this->work->compile(new Catalogue([
            ['context' => 'Main', 'source' => 'Help', 'translation' => 'Hilfe'],
            ['context' => 'Help', 'source' => 'Main', 'translation' => 'Start'],
            ['context' => '', 'source' => 'Open', 'comment' => 'verb', 'translation' => 'Öffnen'],
            ['context' => 'Cart', 'source' => '%n item(s)', 'translation' => ['%n Artikel', '%n Artikel']],
        ]), 'de');
    }

    /** Lookups of the small catalogue's messages and a few others. */
    private function assertLookupsGiveStrings(PhmTranslator $translator, string $what): void
    {
        $lookups = [['Main', 'Help', null], ['Help', 'Main', null], ['', 'Open', 'verb'],
                    [null, 'Open', null], ['Cart', '%n item(s)', null], ['Main', '1', null],
                    ['Main', '0', 'x'], ['0', '0', null], ['', '', null], ['Main', '1x', null],
                    ['Main', '1.5', null], ['Main', ' 1', null], ['Main', '-1', null]];
        foreach ($lookups as [$context, $source, $comment]) {
            $this->assertIsString($translator->translate($context, $source, $comment), $what);
            $this->assertIsString($translator->tr('App\\' . ($context ?? ''), $source, $comment), $what);
            $this->assertIsBool($translator->has($context, $source, $comment), $what);
            foreach ([0, 1, 2, 5, 101, -3, PHP_INT_MIN] as $n) {
                $this->assertIsString($translator->translate($context, $source, $comment, $n), $what);
                $this->assertIsString(
                    $translator->tr('App\\' . ($context ?? ''), $source, $comment, $n),
                    $what
                );
            }
        }
    }

    public function testEveryTruncationIsNamed(): void
    {
        $this->compileSmall();
        foreach (['de.phm', 'de.phm.php'] as $name) {
            $bytes = file_get_contents($this->work->file($name));
            for ($length = 0; $length < strlen($bytes); ++$length) {
                // A new name each time, so that nothing of an earlier load is reused.
                $suffix = str_ends_with($name, '.php') ? '.php' : '.phm';
                $path = $this->work->write("cut-$length$suffix", substr($bytes, 0, $length));
                ob_start();
                $translator = Load::file($path, $error);
                $output = ob_get_clean();
                // A .php file is code: bytes before a whole "<?php" are text
                // that PHP prints, as it prints any text outside PHP tags.
                $printed = $suffix === '.php' && $length < 5 ? substr($bytes, 0, $length) : '';
                $this->assertSame($printed, $output, "$name cut at $length");
                if ($suffix === '.php' && $length === strlen($bytes) - 1) {
                    // Only the last line feed is missing: still a whole file.
                    $this->assertNotNull($translator, $error ?? '');
                    $this->assertSame('Hilfe', $translator->translate('Main', 'Help'));
                    continue;
                }
                $this->assertNull($translator, "$name cut at $length");
                $this->assertSame("$path: truncated", $error, "$name cut at $length");
            }
        }
    }

    public function testLoadFailuresNameTheirCause(): void
    {
        $this->compileSmall();
        $phm = file_get_contents($this->work->file('de.phm'));
        $damaged = str_replace('s:4:"Help"', 's:5:"Help"', $phm);
        mkdir($this->work->file('directory.php'));
        mkdir($this->work->file('directory.phm'));
        $files = [
            'missing.php' => [null, 'missing'],
            'missing.phm' => [null, 'missing'],
            'directory.php' => [null, 'unreadable: a directory'],
            'directory.phm' => [null, 'unreadable: a directory'],
            'damaged.phm' => [$damaged, 'damaged'],
            'text.phm' => ['Hello, world', 'not a translation file'],
            'other-value.phm' => [serialize(['contexts' => [], 'messages' => 'x']), 'not a translation file'],
            'config.php' => ["<?php\nreturn ['debug' => true];\n", 'not a translation file'],
            'number.php' => ["<?php\nreturn 42;\n", 'not a translation file'],
            'newer.php' => ["<?php\nreturn ['version' => 2, 'messages' => []];\n",
                            'not a translation file: layout version 2 (this runtime reads 1)'],
            'unversioned.php' => ["<?php\nreturn ['messages' => []];\n",
                                  'not a translation file: layout version missing (this runtime reads 1)'],
            'broken.php' => ["<?php\nreturn [1 2];\n]];\n",
                             'not a translation file: PHP syntax error on line 2: syntax error, '
                             . 'unexpected integer "2", expecting "]"'],
            'throws.php' => ["<?php\nthrow new RuntimeException('no');\n", 'not a translation file: no'],
        ];
        foreach ($files as $name => [$bytes, $cause]) {
            $path = $bytes === null ? $this->work->file($name) : $this->work->write($name, $bytes);
            $this->assertNull(Load::file($path, $error), $name);
            $this->assertSame("$path: $cause", $error, $name);
        }
        $this->assertNull(Load::string($damaged, $error));
        $this->assertSame('PHM data: damaged', $error);
    }

    /**
     * Names no file can have, as a locale from a request can make them, are
     * missing files: PHP's file functions would throw for them.
     */
    public function testNamesNoFileCanHaveAreMissing(): void
    {
        $this->compileSmall();
        foreach (['', "\0", "de\0.php", "de\0.phm", $this->work->file('de.phm') . "\0.php"] as $path) {
            $this->assertNull(Load::file($path, $error), json_encode($path));
            $this->assertSame("$path: missing", $error, json_encode($path));
        }
        mkdir($this->work->file('cache'), 0700);
        $this->assertNull(Load::file("\0", $error, $this->work->file('cache')));
        $this->assertSame("\0: missing", $error);
        $this->assertNull(Load::file($this->work->file('de.phm'), $error, "cache\0"));
        $this->assertSame("cache\0: cache directory refused: not a directory", $error);
        $translator = Load::locale($this->work->file('%s.phm.php'), "de\0", $error);
        $this->assertNull($error);
        $this->assertSame('Help', $translator->translate('Main', 'Help'));
    }

    public function testUnreadableFilesAreNamed(): void
    {
        if (function_exists('posix_geteuid') && posix_geteuid() === 0) {
            $this->markTestSkipped('permission bits do not stop root');
        }
        $this->compileSmall();
        foreach (['de.phm', 'de.phm.php'] as $name) {
            chmod($this->work->file($name), 0);
            $this->assertNull(Load::file($this->work->file($name), $error));
            $this->assertSame($this->work->file($name) . ': unreadable: Permission denied', $error);
        }
    }

    public function testRandomBytesAreNotTranslationFiles(): void
    {
        mt_srand(11);
        for ($i = 0; $i < 300; ++$i) {
            $bytes = '';
            for ($n = mt_rand(0, 200); $n > 0; --$n) {
                $bytes .= chr(mt_rand(0, 255));
            }
            // Now and then the right start, so that unserialize() sees it.
            if ($i % 3 === 0) {
                $bytes = 'a:2:{s:8:"contexts";a:' . $bytes;
            }
            $translator = Load::string($bytes, $error);
            $this->assertNull($translator);
            $this->assertContains($error, ['PHM data: not a translation file', 'PHM data: truncated',
                                           'PHM data: damaged'], bin2hex($bytes));
        }
    }

    /** @return array<string, array{mixed}> */
    public static function craftedPhmValues(): array
    {
        $hash = fn (string $context, string $source, string $comment = ''): int
            => PhmTranslator::messageHash($context, $source, $comment);
        $bucket = fn (array $entries): array
            => ['contexts' => ['Main', 'Help', 5, ['x'], null],
                'messages' => [$hash('Main', 'Help') => $entries, $hash('', 'Open', 'verb') => $entries]];
        $object = new \stdClass();
        $cases = [
            'contexts not an array' => ['contexts' => 'Main', 'messages' => []],
            'messages not an array' => ['contexts' => [], 'messages' => 7],
            'bucket a string' => ['contexts' => ['Main'], 'messages' => [$hash('Main', 'Help') => 'Help']],
            'bucket an object' => ['contexts' => ['Main'], 'messages' => [$hash('Main', 'Help') => $object]],
            'bucket of three entries' => $bucket([0, 'Help', null]),
            'bucket with gaps' => $bucket([0 => 0, 1 => 'Help', 3 => 'Hilfe', 9 => 'x']),
        ];
        $slots = [
            'context index' => [[], $object, 1.5, '0', true, -1, 99, 2, 3, 4],
            'source' => [null, 5, [], $object, 1.5],
            'comment' => [5, [], $object, false],
            'translation' => [null, 5, [], $object, 1.5, true, ''],
        ];
        $good = [0, 'Help', null, 'Hilfe'];
        $position = ['context index' => 0, 'source' => 1, 'comment' => 2, 'translation' => 3];
        foreach ($slots as $slot => $values) {
            foreach ($values as $i => $value) {
                $entries = $good;
                $entries[$position[$slot]] = $value;
                $cases["$slot #$i"] = $bucket(array_merge($entries, $good));
            }
        }
        return array_map(fn ($value): array => [serialize($value)], $cases);
    }

    /** @dataProvider craftedPhmValues */
    public function testCraftedPhmFilesNeverBreakLookups(string $data): void
    {
        $translator = Load::string($data, $error);
        if ($translator === null) {
            $this->assertSame('PHM data: not a translation file', $error);
            return;
        }
        $this->assertLookupsGiveStrings($translator, $data);
        $path = $this->work->write('crafted.phm', $data);
        mkdir($this->work->file('cache'), 0700);
        $cached = Load::file($path, $error, $this->work->file('cache'));
        $this->assertNotNull($cached, $error ?? '');
        $this->assertLookupsGiveStrings($cached, "cached $data");
    }

    /** @return array<string, array{string}> */
    public static function craftedCompiledFiles(): array
    {
        $values = ["null", "true", "1.5", "7", "'text'", "'1'", "[]", "[1, 2]", "['' => 5]",
                   "['' => [5, 'x']]", "['' => [[]]]", "['verb' => null]", "['' => ['']]", "''"];
        $cases = [];
        foreach ($values as $value) {
            $cases["context table $value"] = "['Main' => $value, '' => $value, 0 => $value]";
            $cases["entry $value"] = "['Main' => ['Help' => $value, '1' => $value], "
                . "'' => ['Open' => $value], 'Cart' => ['%n item(s)' => $value]]";
            $cases["forms $value"] = "['Main' => ['Help' => ['' => $value]], "
                . "'' => ['Open' => ['verb' => $value]]]";
        }
        $files = [];
        // The plural index and the count table, with wrong types in every
        // slot, beside a message table that holds the message.
        $messages = "['Cart' => ['%n item(s)' => ['' => ['%n Artikel', '%n Artikel']]]]";
        $tables = [];
        foreach ($values as $value) {
            $tables["plural index $value"] = "'plurals' => $value";
            $tables["plural index context table $value"] = "'plurals' => ['Cart' => $value, '' => $value]";
            $tables["plural index forms $value"] = "'plurals' => ['Cart' => ['%n item(s)' => $value]]";
            $tables["plural index form $value"]
                = "'plurals' => ['Cart' => ['%n item(s)' => [$value, $value, $value]]]";
            $tables["plural index pair $value"]
                = "'plurals' => ['Cart' => ['%n item(s)' => [[$value, $value], ['x', $value], [$value, 'x']]]]";
            $tables["counts $value"] = "'counts' => $value, 'plurals' => ['Cart' => ['%n item(s)' => ['a', 'b']]]";
        }
        foreach (["'x1'", "'9'", "'-'", "'1.5'", "' 1'", "'1x'", "'\\0'"] as $value) {
            $tables["counts $value"] = "'counts' => $value, 'plurals' => ['Cart' => ['%n item(s)' => ['a', 'b']]]";
        }
        foreach ($tables as $name => $table) {
            $files[$name] = ["<?php\nreturn ['version' => 1, 'language' => 5, 'plural' => 'en', "
                             . "$table, 'messages' => $messages];\n"];
        }
        foreach ($cases as $name => $messages) {
            $files[$name] = ["<?php\nreturn ['version' => 1, 'language' => 5, 'plural' => [], "
                             . "'messages' => $messages];\n"];
            // A rule with six forms, so that plural lookups index past short lists.
            $files["$name, plural rule ar"] = ["<?php\nreturn ['version' => 1, 'language' => 5, "
                                               . "'plural' => 'ar', 'messages' => $messages];\n"];
        }
        return $files;
    }

    /** @dataProvider craftedCompiledFiles */
    public function testCraftedCompiledFilesNeverBreakLookups(string $code): void
    {
        $path = $this->work->write('crafted.php', $code);
        $translator = Load::file($path, $error);
        $this->assertNotNull($translator, $error ?? '');
        $this->assertSame('', $translator->language());
        $this->assertLookupsGiveStrings($translator, $code);
    }
}
