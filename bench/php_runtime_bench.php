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
//   php php_runtime_bench.php run WORK SIZE
//       runs the methods compiled, compiled-empty-comment (the same
//       lookups with the comment ''), phm, bare, bare-inline, gettext,
//       compiled-plural (the compiled file with the plural lookups) and
//       gettext-plural (ngettext with the same lookups) in turns; prints one
//       JSON line per method with the median time of a request in its
//       fastest batch and the median over all batches, in microseconds, the
//       largest heap growth of a request in bytes and a checksum of the
//       answers.

declare(strict_types=1);

require __DIR__ . '/../runtime/php/src/autoload.php';

use Phrasetools\PhmTranslator;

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
    // Only messages that gettext translates too (it leaves out what the TS
    // file has unfinished, phrasebake does not), so that every method has
    // the same answers to give.
    setlocale(LC_ALL, 'C.UTF-8');
    putenv('LANGUAGE=de');
    bindtextdomain("bench_$size", "$work/mo");
    $candidates = array_values(array_filter($candidates, fn (array $m): bool
        => dgettext("bench_$size", $m[0] . "\x04" . $m[1]) !== $m[0] . "\x04" . $m[1]));
    $numerus = array_values(array_filter($numerus, fn (array $m): bool
        => dngettext("bench_$size", $m[0] . "\x04" . $m[1], $m[0] . "\x04" . $m[1], 2)
           !== $m[0] . "\x04" . $m[1]));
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
    // As many plural lookups, with counts as pages show them.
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

[$work, $size] = [$a, $b];

function bareLookup(array $messages, string $context, string $source): string
{
    return $messages[$context][$source] ?? $source;
}

$lookups = json_decode(file_get_contents("$work/lookups_$size.json"), true);
$pluralLookups = json_decode(file_get_contents("$work/plural_$size.json"), true);
$keys = array_map(fn (array $l): string => $l[0] . "\x04" . $l[1], $lookups);
$pluralKeys = array_map(fn (array $l): array => [$l[0] . "\x04" . $l[1], $l[2]], $pluralLookups);
// The file names are made once, so that a request spends nothing on them.
$compiledFile = "$work/bench_$size.phm.php";
$phmFile = "$work/bench_$size.phm";
$bareFile = "$work/bare_$size.php";
$domain = "bench_$size";
$moDirectory = "$work/mo";
setlocale(LC_ALL, 'C.UTF-8');
putenv('LANGUAGE=de');

$requests = [
    'compiled' => function () use ($compiledFile, $lookups): string {
        $translator = PhmTranslator::fromFile($compiledFile);
        $answer = '';
        foreach ($lookups as [$context, $source]) {
            $answer = $translator->translate($context, $source);
        }
        unset($translator);
        return $answer;
    },
    // The same request with plural lookups: the form for a count, %n filled.
    'compiled-plural' => function () use ($compiledFile, $pluralLookups): string {
        $translator = PhmTranslator::fromFile($compiledFile);
        $answer = '';
        foreach ($pluralLookups as [$context, $source, $n]) {
            $answer = $translator->translate($context, $source, null, $n);
        }
        unset($translator);
        return $answer;
    },
    // The same lookups with an empty comment, which is the same as none.
    'compiled-empty-comment' => function () use ($compiledFile, $lookups): string {
        $translator = PhmTranslator::fromFile($compiledFile);
        $answer = '';
        foreach ($lookups as [$context, $source]) {
            $answer = $translator->translate($context, $source, '');
        }
        unset($translator);
        return $answer;
    },
    'phm' => function () use ($phmFile, $lookups): string {
        $translator = PhmTranslator::fromFile($phmFile);
        $answer = '';
        foreach ($lookups as [$context, $source]) {
            $answer = $translator->translate($context, $source);
        }
        unset($translator);
        return $answer;
    },
    // The lookups through a plain function, as an application calls its
    // translation helper; bare-inline writes them out at the call site.
    'bare' => function () use ($bareFile, $lookups): string {
        $messages = include $bareFile;
        $answer = '';
        foreach ($lookups as [$context, $source]) {
            $answer = bareLookup($messages, $context, $source);
        }
        unset($messages);
        return $answer;
    },
    'bare-inline' => function () use ($bareFile, $lookups): string {
        $messages = include $bareFile;
        $answer = '';
        foreach ($lookups as [$context, $source]) {
            $answer = $messages[$context][$source] ?? $source;
        }
        unset($messages);
        return $answer;
    },
    'gettext' => function () use ($domain, $moDirectory, $keys): string {
        bindtextdomain($domain, $moDirectory);
        textdomain($domain);
        $answer = '';
        foreach ($keys as $key) {
            $answer = gettext($key);
        }
        return $answer;
    },
    // gettext's plural lookup as a PHP page makes it: ngettext() with the
    // count, then the count put in. The test catalogue's plural source is
    // its singular source, so one key serves both.
    'gettext-plural' => function () use ($domain, $moDirectory, $pluralKeys): string {
        bindtextdomain($domain, $moDirectory);
        textdomain($domain);
        $answer = '';
        foreach ($pluralKeys as [$key, $n]) {
            $answer = str_replace('%n', (string) $n, ngettext($key, $key, $n));
        }
        return $answer;
    },
];

// Every answer once, outside the timing, so that all methods can be seen to
// agree (gettext gives the key back for a missing message; its source part
// is compared).
$requests['gettext']();
$answers = [];
foreach ($lookups as $i => [$context, $source]) {
    $answers['compiled'][] = PhmTranslator::fromFile($compiledFile)->translate($context, $source);
    $answers['compiled-empty-comment'][] = PhmTranslator::fromFile($compiledFile)
        ->translate($context, $source, '');
    $answers['phm'][] = PhmTranslator::fromFile($phmFile)->translate($context, $source);
    $answers['bare'][] = bareLookup(include $bareFile, $context, $source);
    $answers['bare-inline'][] = (include $bareFile)[$context][$source] ?? $source;
    $gettext = gettext($keys[$i]);
    $answers['gettext'][] = $gettext === $keys[$i] ? $source : $gettext;
}
foreach ($pluralLookups as [$context, $source, $n]) {
    $answers['compiled-plural'][] = PhmTranslator::fromFile($compiledFile)
        ->translate($context, $source, null, $n);
    $key = $context . "\x04" . $source;
    $gettext = ngettext($key, $key, $n);
    $answers['gettext-plural'][] = str_replace('%n', (string) $n,
        $gettext === $key ? $source : $gettext);
}

// The methods take turns in short batches, so that a busy moment of the
// machine falls on all of them alike; a method's figure is the median
// request of its fastest batch.
$batchTime = 20e6; // ns of requests per batch and method
$batches = [];
$peaks = [];
foreach ($requests as $method => $request) {
    for ($i = 0; $i < 20; ++$i) {
        $request();
    }
    $peaks[$method] = 0;
}
$started = hrtime(true);
for ($batch = 0; $batch < 40 && ($batch < 5 || hrtime(true) - $started < 8e9); ++$batch) {
    foreach ($requests as $method => $request) {
        $times = [];
        $batchStart = hrtime(true);
        do {
            memory_reset_peak_usage();
            $before = memory_get_usage();
            $t0 = hrtime(true);
            $request();
            $t1 = hrtime(true);
            $peaks[$method] = max($peaks[$method], memory_get_peak_usage() - $before);
            $times[] = ($t1 - $t0) / 1000;
        } while ($t1 - $batchStart < $batchTime || count($times) < 3);
        sort($times);
        $batches[$method][] = $times[intdiv(count($times), 2)];
    }
}
$cached = function_exists('opcache_get_status') && (opcache_get_status(false)['opcache_enabled'] ?? false);
foreach ($requests as $method => $request) {
    sort($batches[$method]);
    echo json_encode([
        'method' => $method, 'size' => (int) $size, 'batches' => count($batches[$method]),
        'median_us' => $batches[$method][0],
        'median_of_batches_us' => $batches[$method][intdiv(count($batches[$method]), 2)],
        'peak_bytes' => $peaks[$method], 'opcache' => $cached,
        'checksum' => md5(implode("\n", $answers[$method])),
    ]), "\n";
}
