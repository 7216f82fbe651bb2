<?php
// PHP harness of bench/php-runtime: one request is "load the catalogue, 50
// lookups (5 of them missing), release", with nothing kept between requests
// but what PHP itself keeps (OPcache's shared memory, gettext's mapped .mo).
//
//   php php_runtime_bench.php prepare WORK SIZE
//       writes WORK/bare_SIZE.php (var_export of context => source =>
//       translation), WORK/lookups_SIZE.json and WORK/plural_SIZE.json (50
//       plural lookups: 45 numerus messages with a count, 5 missing) from
//       WORK/bench_SIZE.phm.php
//   php php_runtime_bench.php run METHOD WORK SIZE
//       METHOD is compiled, phm, bare, bare-inline, gettext or
//       compiled-plural (the compiled file, the 50 plural lookups); prints
//       one JSON line with the median and mean time of a request in
//       microseconds, the largest heap growth of a request in bytes and a
//       checksum of the answers.

declare(strict_types=1);

require __DIR__ . '/../runtime/php/PhmTranslator.php';

[, $mode, $a, $b, $c] = $argv + [null, null, null, null, null];

if ($mode === 'prepare') {
    [$work, $size] = [$a, $b];
    $compiled = include "$work/bench_$size.phm.php";
    $bare = [];
    $candidates = [];
    $numerus = [];
    foreach ($compiled['messages'] as $context => $sources) {
        foreach ($sources as $source => $entry) {
            // Keys that PHP turned into integers go back to strings.
            [$context, $source] = [(string) $context, (string) $source];
            $translation = is_string($entry) ? $entry : (is_array($entry[''] ?? null)
                ? $entry[''][0] : ($entry[''] ?? null));
            if ($translation !== null) {
                $bare[$context][$source] = $translation;
            }
            if (is_string($entry) && $entry !== '') {
                $candidates[] = [$context, $source];
            }
            if (is_array($entry) && is_array($entry[''] ?? null) && ($entry[''][0] ?? '') !== '') {
                $numerus[] = [$context, $source];
            }
        }
    }
    file_put_contents("$work/bare_$size.php", '<?php return ' . var_export($bare, true) . ";\n");
    // Only messages that gettext translates too, so that every method has
    // the same answers to give.
    setlocale(LC_ALL, 'C.UTF-8');
    putenv('LANGUAGE=de');
    bindtextdomain("bench_$size", "$work/mo");
    $candidates = array_values(array_filter($candidates, fn (array $m): bool
        => dgettext("bench_$size", $m[0] . "\x04" . $m[1]) !== $m[0] . "\x04" . $m[1]));
    mt_srand(7);
    $lookups = [];
    for ($i = 0; $i < 45; ++$i) {
        $lookups[] = $candidates[mt_rand(0, count($candidates) - 1)];
    }
    for ($i = 0; $i < 5; ++$i) {
        $lookups[] = [$candidates[$i][0], "Missing message $i"];
    }
    shuffle($lookups);
    file_put_contents("$work/lookups_$size.json", json_encode($lookups));
    // The same number of plural lookups, counts spread over what pages show.
    $plural = [];
    for ($i = 0; $i < 45; ++$i) {
        $plural[] = [...$numerus[mt_rand(0, count($numerus) - 1)], mt_rand(0, 120)];
    }
    for ($i = 0; $i < 5; ++$i) {
        $plural[] = [$numerus[$i][0], "Missing %n message(s) $i", $i];
    }
    shuffle($plural);
    file_put_contents("$work/plural_$size.json", json_encode($plural));
    exit(0);
}

[$method, $work, $size] = [$a, $b, $c];

function bareLookup(array $messages, string $context, string $source): string
{
    return $messages[$context][$source] ?? $source;
}

$lookups = json_decode(file_get_contents("$work/lookups_$size.json"), true);
$pluralLookups = json_decode(file_get_contents("$work/plural_$size.json"), true);
$keys = array_map(fn (array $l): string => $l[0] . "\x04" . $l[1], $lookups);

$request = match ($method) {
    'compiled', 'phm' => function () use ($method, $work, $size, $lookups): string {
        $translator = PhmTranslator::fromFile(
            "$work/bench_$size." . ($method === 'compiled' ? 'phm.php' : 'phm'));
        $answers = '';
        foreach ($lookups as [$context, $source]) {
            $answers = $translator->translate($context, $source);
        }
        unset($translator);
        return $answers;
    },
    // The same request with plural lookups: the form for a count, %n filled.
    'compiled-plural' => function () use ($work, $size, $pluralLookups): string {
        $translator = PhmTranslator::fromFile("$work/bench_$size.phm.php");
        $answers = '';
        foreach ($pluralLookups as [$context, $source, $n]) {
            $answers = $translator->translate($context, $source, null, $n);
        }
        unset($translator);
        return $answers;
    },
    // The lookups through a plain function, as an application calls its
    // translation helper; bare-inline writes them out at the call site.
    'bare' => function () use ($work, $size, $lookups): string {
        $messages = include "$work/bare_$size.php";
        $answers = '';
        foreach ($lookups as [$context, $source]) {
            $answers = bareLookup($messages, $context, $source);
        }
        unset($messages);
        return $answers;
    },
    'bare-inline' => function () use ($work, $size, $lookups): string {
        $messages = include "$work/bare_$size.php";
        $answers = '';
        foreach ($lookups as [$context, $source]) {
            $answers = $messages[$context][$source] ?? $source;
        }
        unset($messages);
        return $answers;
    },
    'gettext' => function () use ($work, $size, $keys): string {
        bindtextdomain("bench_$size", "$work/mo");
        textdomain("bench_$size");
        $answers = '';
        foreach ($keys as $key) {
            $answers = gettext($key);
        }
        return $answers;
    },
};
if ($method === 'gettext') {
    setlocale(LC_ALL, 'C.UTF-8');
    putenv('LANGUAGE=de');
}

$request();

// Every answer once, outside the timing, so that all methods can be seen to
// agree (gettext gives the key back for a missing message; its source part
// is compared).
$checksum = '';
if ($method === 'compiled-plural') {
    $translator = PhmTranslator::fromFile("$work/bench_$size.phm.php");
    foreach ($pluralLookups as [$context, $source, $n]) {
        $checksum .= $translator->translate($context, $source, null, $n) . "\n";
    }
    $lookups = [];
}
foreach ($lookups as $i => [$context, $source]) {
    $answer = match ($method) {
        'compiled', 'phm' => PhmTranslator::fromFile("$work/bench_$size."
            . ($method === 'compiled' ? 'phm.php' : 'phm'))->translate($context, $source),
        'bare', 'bare-inline' => (include "$work/bare_$size.php")[$context][$source] ?? $source,
        'gettext' => gettext($keys[$i]),
    };
    $checksum .= $answer === $keys[$i] ? $source : $answer;
}

for ($i = 0; $i < 20; ++$i) {
    $request();
}
$times = [];
$peak = 0;
$started = hrtime(true);
while (count($times) < 50 || (hrtime(true) - $started < 1e9 && count($times) < 100000)) {
    memory_reset_peak_usage();
    $before = memory_get_usage();
    $t0 = hrtime(true);
    $request();
    $t1 = hrtime(true);
    $peak = max($peak, memory_get_peak_usage() - $before);
    $times[] = ($t1 - $t0) / 1000;
}
sort($times);
$cached = function_exists('opcache_get_status') && (opcache_get_status(false)['opcache_enabled'] ?? false);
echo json_encode([
    'method' => $method, 'size' => (int) $size, 'requests' => count($times),
    'median_us' => $times[intdiv(count($times), 2)], 'mean_us' => array_sum($times) / count($times),
    'peak_bytes' => $peak, 'opcache' => $cached, 'checksum' => md5($checksum),
]), "\n";
