<?php

// The lookup helpers of the package: $this->tr() of the trait Translates,
// also for a call written in a base class, and Translation::translate(), on
// the committed fixture catalogue (tests/fixtures/shop_de.ts and the two
// files phrasebake makes of it), so they run without a build. With the
// build, the contexts are checked against what phrasegrab records for the
// pages' calls.

declare(strict_types=1);

namespace Phrasetools\Tests;

use PHPUnit\Framework\TestCase;
use Phrasetools\PhmTranslator;
use Phrasetools\Tests\Pages\CartPage;
use Phrasetools\Tests\Pages\CheckoutPage;
use Phrasetools\Tests\Support\WorkDirectory;
use Phrasetools\Translation;

final class TranslatesTest extends TestCase
{
    private const FIXTURES = __DIR__ . '/fixtures';

    protected function tearDown(): void
    {
        Translation::install(PhmTranslator::untranslated());
    }

    public function testCallsFindTheContextPhrasegrabRecords(): void
    {
        // [page, method, arguments, German]: calls written in the page's own
        // class, in its base class and two classes up.
        $rows = [
            [CartPage::class, 'title', [], 'Ihr Warenkorb'],
            [CartPage::class, 'orderButton', [], 'Bestellen'],
            [CartPage::class, 'items', [3], '3 Artikel'],
            [CartPage::class, 'vatNote', [], 'Alle Preise inklusive MwSt.'],
            [CartPage::class, 'backLink', [], 'Zurück'],
            [CartPage::class, 'unknown', [], 'Not in the catalogue'],
            [CheckoutPage::class, 'payButton', [], 'Jetzt bezahlen'],
            [CheckoutPage::class, 'title', [], 'Ihr Warenkorb'],
            [CheckoutPage::class, 'items', [1], '1 Artikel'],
            [CheckoutPage::class, 'vatNote', [], 'Alle Preise inklusive MwSt.'],
            [CheckoutPage::class, 'backLink', [], 'Zurück'],
            [CheckoutPage::class, 'unknown', [], 'Not in the catalogue'],
        ];
        foreach (['shop_de.phm.php', 'shop_de.phm'] as $file) {
            Translation::install(PhmTranslator::fromFile(self::FIXTURES . "/$file"));
            foreach ($rows as [$class, $method, $arguments, $expected]) {
                $this->assertSame($expected, (new $class())->$method(...$arguments), "$file $class::$method");
            }
        }
        // Untranslated, every call gives its source text.
        Translation::install(PhmTranslator::untranslated());
        $this->assertSame('Prices include VAT.', (new CheckoutPage())->vatNote());
        $this->assertSame('2 item(s)', (new CheckoutPage())->items(2));
    }

    public function testTrByClassNameTriesItsBaseClasses(): void
    {
        $translator = PhmTranslator::fromFile(self::FIXTURES . '/shop_de.phm.php');
        $this->assertSame('Alle Preise inklusive MwSt.', $translator->tr(CheckoutPage::class, 'Prices include VAT.'));
        $this->assertSame('Bestellen', $translator->tr(new CheckoutPage(), 'Order', 'verb: sends the order'));
        $this->assertSame('5 Artikel', $translator->tr(CheckoutPage::class, '%n item(s)', null, 5));
        // A message of a base class is not one of an unrelated class.
        $this->assertSame('Prices include VAT.', $translator->tr('Shop', 'Prices include VAT.'));
        $this->assertSame('Your cart', $translator->tr('Page', 'Your cart'));
    }

    public function testTranslateTakesAnExplicitContext(): void
    {
        $this->assertSame('Tea & Things', Translation::translate('Shop', 'Tea & Things'));
        Translation::install(PhmTranslator::fromFile(self::FIXTURES . '/shop_de.phm.php'));
        $this->assertSame('Tee & Mehr', Translation::translate('Shop', 'Tea & Things'));
        $this->assertSame('Tee & Mehr', Translation::translate('Shop', 'Tea & Things', ''));
        $this->assertSame('4 Artikel', Translation::translate('CartPage', '%n item(s)', '', 4));
        $this->assertSame('Bestellen', Translation::translate('CartPage', 'Order', 'verb: sends the order'));
        $this->assertSame('Order', Translation::translate('CartPage', 'Order'));
    }

    public function testPagesAreRecordedUnderTheContextsOfTheFixture(): void
    {
        $program = getenv('PHRASEGRAB');
        if ($program === false || $program === '') {
            $this->markTestSkipped('needs the phrasegrab program (PHRASEGRAB names it; CTest sets it)');
        }
        $work = new WorkDirectory();
        exec(
            escapeshellarg($program) . ' -silent ' . escapeshellarg(__DIR__ . '/Pages') . ' -ts '
                . escapeshellarg($work->file('pages.ts')) . ' 2>&1',
            $output,
            $status
        );
        $this->assertSame(0, $status, implode("\n", $output));
        // The fixture's messages of the pages, and the one call it leaves
        // untranslated.
        $expected = [...self::messages(self::FIXTURES . '/shop_de.ts', ['Shop']), 'CartPage|Not in the catalogue|'];
        sort($expected);
        $this->assertSame($expected, self::messages($work->file('pages.ts')));
    }

    public function testFixturesAreWhatPhrasebakeMakesOfTheTsFile(): void
    {
        $work = new WorkDirectory();
        copy(self::FIXTURES . '/shop_de.ts', $work->file('shop_de.ts'));
        $work->phrasebake('-silent', '-phparray', 'shop_de.ts');
        foreach (['shop_de.phm', 'shop_de.phm.php'] as $file) {
            $this->assertSame(
                file_get_contents($work->file($file)),
                file_get_contents(self::FIXTURES . "/$file"),
                "tests/fixtures/$file is out of date: phrasebake -phparray tests/fixtures/shop_de.ts"
            );
        }
    }

    /**
     * The messages of a TS file as "context|source|comment", sorted.
     *
     * @param list<string> $skippedContexts
     * @return list<string>
     */
    private static function messages(string $tsFile, array $skippedContexts = []): array
    {
        $document = new \DOMDocument();
        $document->load($tsFile);
        $messages = [];
        foreach ($document->getElementsByTagName('message') as $message) {
            $context = $message->parentNode->getElementsByTagName('name')->item(0)->textContent;
            if (!in_array($context, $skippedContexts, true)) {
                $comment = $message->getElementsByTagName('comment')->item(0);
                $messages[] = $context . '|' . $message->getElementsByTagName('source')->item(0)->textContent
                    . '|' . ($comment === null ? '' : $comment->textContent);
            }
        }
        sort($messages);
        return $messages;
    }
}
