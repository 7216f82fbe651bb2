<?php

// Test harness: reads a PHM file the way an application does and checks
// lookups against expectations.
//
//   php phm_check.php FILE.phm LOOKUPS.json
//
// LOOKUPS.json is a list of objects {"call": "translate"|"tr", "context",
// "source", "comment" (string or null: the argument is left out), "expected"}.
// Checks that unserialize() (without classes) accepts the file, that
// serialize() gives back exactly the bytes of the file, and that every lookup
// returns what is expected. Prints one line per problem and "checked <n>
// lookups" at the end; the exit status is 1 when there was a problem.

declare(strict_types=1);

require __DIR__ . '/../src/autoload.php';

use Phrasetools\PhmTranslator;

$describe = static fn (mixed $value): string => var_export($value, true);
[$script, $phmFile, $lookupFile] = $argv + [null, null, null];
if ($phmFile === null || $lookupFile === null) {
    fwrite(STDERR, "usage: php phm_check.php FILE.phm LOOKUPS.json\n");
    exit(2);
}

$problems = [];
$data = file_get_contents($phmFile);
$value = unserialize($data, ['allowed_classes' => false]);
if ($value === false) {
    $problems[] = "unserialize() rejects $phmFile";
} elseif (serialize($value) !== $data) {
    $problems[] = "serialize() does not give back the bytes of $phmFile";
}

try {
    $translator = PhmTranslator::fromFile($phmFile);
} catch (Phrasetools\TranslationFileException $exception) {
    $problems[] = "PhmTranslator::fromFile() rejects $phmFile: " . $exception->getMessage();
    $translator = PhmTranslator::untranslated();
}

$lookups = json_decode(file_get_contents($lookupFile), true, 512, JSON_THROW_ON_ERROR);
foreach ($lookups as $lookup) {
    $comment = $lookup['comment'];
    if ($lookup['call'] === 'tr') {
        $actual = $comment === null ? $translator->tr($lookup['context'], $lookup['source'])
                                    : $translator->tr($lookup['context'], $lookup['source'], $comment);
    } else {
        $actual = $comment === null ? $translator->translate($lookup['context'], $lookup['source'])
                                    : $translator->translate($lookup['context'], $lookup['source'], $comment);
    }
    if ($actual !== $lookup['expected']) {
        $problems[] = sprintf(
            '%s(%s, %s, %s) gave %s, expected %s',
            $lookup['call'],
            $describe($lookup['context']),
            $describe($lookup['source']),
            $describe($comment),
            $describe($actual),
            $describe($lookup['expected'])
        );
    }
}

foreach ($problems as $problem) {
    echo $problem, "\n";
}
echo 'checked ', count($lookups), " lookups\n";
exit($problems === [] ? 0 : 1);
