<?php

// Renders lookups through PhmTranslator, for the plural round-trip test: the
// file named on the command line is loaded, and every line of standard input
// ("tr" or "translate", context or class, source text, comment, count,
// separated by tabs; an empty comment is none) prints its text on a line.

declare(strict_types=1);

require_once __DIR__ . '/../src/autoload.php';

use Phrasetools\PhmTranslator;
use Phrasetools\TranslationFileException;

try {
    $translator = PhmTranslator::fromFile($argv[1]);
} catch (TranslationFileException $exception) {
    fwrite(STDERR, 'cannot load ' . $exception->getMessage() . "\n");
    exit(1);
}
while (($line = fgets(STDIN)) !== false) {
    [$kind, $context, $source, $comment, $count] = explode("\t", rtrim($line, "\n"));
    $comment = $comment === '' ? null : $comment;
    echo $kind === 'tr'
        ? $translator->tr($context, $source, $comment, (int) $count)
        : $translator->translate($context, $source, $comment, (int) $count), "\n";
}
