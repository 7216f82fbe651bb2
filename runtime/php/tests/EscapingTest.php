<?php

// Texts that try to leave the PHP string literal come back exactly and run
// nothing, NUL and control characters in contexts and texts included:
// written by phrasebake into the compiled file, and by the runtime
// into the compiled copy of a PHM file (which can hold any bytes, NUL and
// invalid UTF-8 included).

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\Tests\Support\Catalogue;
use Phrasetools\Tests\Support\Load;
use Phrasetools\Tests\Support\WorkDirectory;

final class EscapingTest extends TestCase
{
    private const HOSTILE = [
        "it's",
        "\\",
        "ends in a backslash\\",
        "\\'",
        "'; echo 'ran'; '",
        "?> ran <?php",
        "<?php echo 'ran'; ?>",
        "'] + ['x' => exit('ran')] + ['",
        "\$x {\$y} \"\\n\"",
        "<?= 'ran' ?>",
        "line\nbreak\ttab\x7f",
        // Byte elements in the TS file, NUL inside the single-quoted literal.
        "nul\0byte",
        "\0",
        "control\x01\x0f\x1b",
        "\0'\0\\\0",
    ];

    public function testCompiledFileReturnsTextsExactly(): void
    {
        $work = new WorkDirectory();
        $messages = [];
        foreach (self::HOSTILE as $i => $text) {
            $messages[] = ['context' => $text, 'source' => "source $i", 'translation' => $text];
            $messages[] = ['context' => "Context $i", 'source' => $text, 'comment' => $text,
                           'translation' => "translation $i"];
            $messages[] = ['context' => "Numerus $i", 'source' => $text,
                           'translation' => [$text, "$text$text"]];
        }
        $work->compile(new Catalogue($messages, "x'y\\"), 'de');

        ob_start();
        $translator = Load::file($work->file('de.phm.php'), $error);
        $this->assertSame('', ob_get_clean());
        $this->assertNull($error);
        $this->assertSame("x'y\\", $translator->language());
        foreach (self::HOSTILE as $i => $text) {
            $this->assertSame($text, $translator->translate($text, "source $i"));
            $this->assertSame("translation $i", $translator->translate("Context $i", $text, $text));
            $this->assertSame($text, $translator->translate("Numerus $i", $text));
        }
    }

    public function testCompiledCopyReturnsBytesExactly(): void
    {
        $work = new WorkDirectory();
        $texts = [...self::HOSTILE, "\xff\xfe invalid \xc3\x28 UTF-8 \xed\xa0\x80", "\xc3"];
        $contexts = [];
        $buckets = [];
        foreach ($texts as $i => $text) {
            $contexts[] = $text;
            $buckets[PhmTranslator::messageHash($text, "source $i", $text)] = [$i, "source $i", $text, $text];
        }
        $path = $work->write('bytes.phm', serialize(['contexts' => $contexts, 'messages' => $buckets]));
        mkdir($work->file('cache'), 0700);

        for ($round = 0; $round < 2; ++$round) {
            ob_start();
            $translator = Load::file($path, $error, $work->file('cache'));
            $this->assertSame('', ob_get_clean());
            $this->assertNull($error);
            foreach ($texts as $i => $text) {
                $this->assertSame(
                    $text,
                    $translator->translate($text, "source $i", $text),
                    bin2hex($text)
                );
            }
        }
        $copies = glob($work->file('cache') . '/*.php');
        $this->assertCount(1, $copies);
        ob_start();
        $data = include $copies[0];
        $this->assertSame('', ob_get_clean());
        $this->assertSame(count($texts), count($data['messages']));
    }
}
