<?php

// Runs the examples of a Markdown document (runtime/php/README.md, installed
// as share/doc/phrasetools/PhmTranslator.md) in a scratch directory, as a
// reader would:
//   ```xml NAME    the block is written to the file NAME
//   ```sh          the block runs in sh -e, the programs of BIN_DIRECTORY first on PATH
//   ```php         the block runs as a PHP script with Phrasetools/autoload.php on the
//                  include path; it must exit 0 and write nothing to standard error
//   ```output      what the PHP block before it must print, byte for byte
// Blocks of other kinds (text) are shown, not run. Prints one line per
// failure and the number of examples run; exits 1 when one failed.
//
//   php run_document_examples.php DOCUMENT RUNTIME_DIRECTORY BIN_DIRECTORY
//
// RUNTIME_DIRECTORY holds autoload.php and the classes: runtime/php/src in
// the source tree, share/php/Phrasetools as installed.

declare(strict_types=1);

[, $document, $runtime, $programs] = $argv + [null, null, null, null];
if ($document === null || $runtime === null || $programs === null) {
    fwrite(STDERR, "usage: php run_document_examples.php DOCUMENT RUNTIME_DIRECTORY BIN_DIRECTORY\n");
    exit(2);
}
$text = file_get_contents($document);
if ($text === false || !is_file("$runtime/autoload.php")) {
    fwrite(STDERR, "run_document_examples: cannot read $document or $runtime/autoload.php\n");
    exit(2);
}

$scratch = sys_get_temp_dir() . '/document-examples-' . bin2hex(random_bytes(6));
mkdir("$scratch/include", 0700, true);
symlink(realpath($runtime), "$scratch/include/Phrasetools");
$run = static function (string $command, string $input = '') use ($scratch, $programs): array {
    $environment = getenv();
    $environment['PATH'] = realpath($programs) . ':' . ($environment['PATH'] ?? '/usr/bin:/bin');
    $process = proc_open(
        $command,
        [0 => ['pipe', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']],
        $pipes,
        $scratch,
        $environment
    );
    fwrite($pipes[0], $input);
    fclose($pipes[0]);
    $output = stream_get_contents($pipes[1]);
    $errors = stream_get_contents($pipes[2]);
    return [proc_close($process), $output, $errors];
};

preg_match_all('/^```([^\n]*)\n(.*?)^```$/ms', $text, $blocks, PREG_SET_ORDER | PREG_OFFSET_CAPTURE);
$failures = [];
$examples = 0;
$printed = null;
foreach ($blocks as $block) {
    [$kind, $name] = explode(' ', trim($block[1][0]), 2) + ['', ''];
    $body = $block[2][0];
    $line = substr_count($text, "\n", 0, $block[0][1]) + 1;
    if ($kind === 'xml' && $name !== '') {
        if (!is_dir(dirname("$scratch/$name"))) {
            mkdir(dirname("$scratch/$name"), 0700, true);
        }
        file_put_contents("$scratch/$name", $body);
    } elseif ($kind === 'sh') {
        ++$examples;
        [$status, , $errors] = $run('sh -e', $body);
        if ($status !== 0) {
            $failures[] = "$document:$line: the shell example exits $status: $errors";
        }
    } elseif ($kind === 'php') {
        ++$examples;
        file_put_contents("$scratch/example.php", $body);
        [$status, $printed, $errors] = $run(
            escapeshellarg(PHP_BINARY) . ' -d ' . escapeshellarg("include_path=.:$scratch/include")
                . ' -d display_errors=stderr -d error_reporting=-1 example.php'
        );
        if ($status !== 0 || $errors !== '') {
            $failures[] = "$document:$line: the PHP example exits $status: $errors";
        }
    } elseif ($kind === 'output') {
        if ($printed !== $body) {
            $failures[] = "$document:$line: the PHP example above printed\n$printed";
        }
        $printed = null;
    }
}
$run('rm -rf ' . escapeshellarg($scratch));
foreach ($failures as $failure) {
    echo $failure, "\n";
}
echo "$examples examples of $document run, ", count($failures), " failed\n";
exit($failures === [] ? 0 : 1);
