<?php

// Prints PluralRules::formIndex for every rule key given on the command line
// and every count read from standard input (one per line), as
// "key count index" lines, so a test can compare them with the C++ rules.

declare(strict_types=1);

require __DIR__ . '/../src/autoload.php';

use Phrasetools\PluralRules;

$counts = [];
while (($line = fgets(STDIN)) !== false) {
    $counts[] = (int) trim($line);
}
$out = '';
foreach (array_slice($argv, 1) as $key) {
    foreach ($counts as $n) {
        $out .= $key . ' ' . $n . ' ' . PluralRules::formIndex($key, $n) . "\n";
    }
}
echo $out;
