<?php
// The tr()/translate() calls of PHP files as PHP's own tokenizer sees them,
// for comparison with what the PHP loader extracts.
//
// Reads file names from standard input, one per line, and prints one line
// per call whose context and source text PHP lexes as plain literals
// (single- or double-quoted without interpolation, heredoc without
// interpolation, nowdoc, or such literals joined with '.'):
//
//   C <tab> file <tab> line <tab> context <tab> source <tab> comment <tab> flags <tab> plural
//
// The texts are the values PHP gives them, as hexadecimal bytes. The call
// grammar is the loader's: a tr call takes the first class name of the file
// as its context, a comment argument may be a literal, null or anything else,
// white space and comments are skipped inside the argument list, the line
// is that of the first token after the last argument read, and a further
// argument after a literal or null comment makes the call plural (plural is
// 1, else 0). Flags name what
// the loader decides differently from PHP on purpose, comma-separated:
//   dollar  a double-quoted or heredoc literal holds a '$' that PHP does not
//           take for a variable
//   interp  the call stands inside an interpolated string
//   utf8    a text is not valid UTF-8 (the loader has U+FFFD and warns)
// Besides the calls it prints, per file, the lines of '#' comments
// ("H <tab> file <tab> line") and the lines of comments that a close tag ends
// ("Q <tab> file <tab> line").
//
// Run with short_open_tag=1, since the loader opens PHP at every short open tag.

function tokensOf(string $code): array
{
    $tokens = [];
    $line = 1;
    foreach (token_get_all($code) as $token) {
        if (is_array($token)) {
            [$id, $text] = $token;
        } else {
            $id = $text = $token;
        }
        $tokens[] = [$id, $text, $line];
        $line += substr_count($text, "\n");
    }
    return $tokens;
}

function isComment(array $token): bool
{
    return $token[0] === T_COMMENT || $token[0] === T_DOC_COMMENT;
}

function skipBlank(array $tokens, int $i): int
{
    $n = count($tokens);
    while ($i < $n && ($tokens[$i][0] === T_WHITESPACE || isComment($tokens[$i]))) {
        ++$i;
    }
    return $i;
}

// An unescaped '$' in the raw text of a double-quoted or heredoc literal.
function hasDollar(string $raw): bool
{
    return preg_match('/(?<!\\\\)(?:\\\\\\\\)*\\$/', $raw) === 1;
}

// The literal that begins at $i: its value, the index after it and flags.
function literalAt(array $tokens, int $i): ?array
{
    $n = count($tokens);
    if ($i >= $n) {
        return null;
    }
    $flags = [];
    if ($tokens[$i][0] === T_CONSTANT_ENCAPSED_STRING) {
        $raw = $tokens[$i][1];
        $source = $raw;
        $next = $i + 1;
        $interpreted = ltrim($raw, 'bB')[0] === '"';
    } elseif ($tokens[$i][0] === T_START_HEREDOC) {
        $j = $i + 1;
        $raw = '';
        if ($j < $n && $tokens[$j][0] === T_ENCAPSED_AND_WHITESPACE) {
            $raw = $tokens[$j][1];
            ++$j;
        }
        if ($j >= $n || $tokens[$j][0] !== T_END_HEREDOC) {
            return null;
        }
        $source = $tokens[$i][1] . $raw . $tokens[$j][1] . "\n";
        $next = $j + 1;
        $interpreted = strpos($tokens[$i][1], "'") === false;
    } else {
        return null;
    }
    if ($interpreted && hasDollar($raw)) {
        $flags[] = 'dollar';
    }
    // A plain literal executes nothing.
    $value = @eval('return ' . $source . ';');
    if (!is_string($value)) {
        return null;
    }
    return [$value, $next, $flags];
}

// A string argument: literals joined with '.'. Returns [ok, value, index, flags].
function stringArgument(array $tokens, int $i): array
{
    $value = '';
    $flags = [];
    $literal = literalAt($tokens, $i);
    if ($literal === null) {
        return [false, '', $i, $flags];
    }
    for (;;) {
        $value .= $literal[0];
        $flags = array_merge($flags, $literal[2]);
        $i = skipBlank($tokens, $literal[1]);
        if ($i >= count($tokens) || $tokens[$i][0] !== '.') {
            return [true, $value, $i, $flags];
        }
        $i = skipBlank($tokens, $i + 1);
        $literal = literalAt($tokens, $i);
        if ($literal === null) {
            return [false, $value, $i, $flags];
        }
    }
}

// The line of the first token at or after $i that the loader's scanner
// returns as a token (it passes over operators, numbers and the like).
function locationLine(array $tokens, int $i): int
{
    $n = count($tokens);
    for (; $i < $n; ++$i) {
        [$id, $text, $line] = $tokens[$i];
        if ($id === T_WHITESPACE || isComment($tokens[$i])) {
            continue;
        }
        if ($id === T_CLOSE_TAG || $id === T_START_HEREDOC
            || strpbrk($text[0], "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_\$\"'(),.;{}") !== false) {
            return $line;
        }
    }
    return $n > 0 ? $tokens[$n - 1][2] + substr_count($tokens[$n - 1][1], "\n") : 1;
}

function callName(array $token): ?string
{
    [$id, $text] = $token;
    if ($id === T_STRING) {
        return $text === 'tr' || $text === 'translate' ? $text : null;
    }
    if ($id === T_NAME_QUALIFIED || $id === T_NAME_FULLY_QUALIFIED || $id === T_NAME_RELATIVE) {
        $last = substr($text, strrpos($text, '\\') + 1);
        return $last === 'tr' || $last === 'translate' ? $last : null;
    }
    return null;
}

function listFile(string $file): void
{
    $code = @file_get_contents($file);
    if ($code === false) {
        fwrite(STDERR, "cannot read $file\n");
        exit(1);
    }
    $tokens = tokensOf($code);
    $n = count($tokens);
    $classContext = '';
    $insideString = false;
    for ($i = 0; $i < $n; ++$i) {
        [$id, $text, $line] = $tokens[$i];
        if ($id === '"' || $id === '`') {
            $insideString = !$insideString;
        } elseif ($id === T_START_HEREDOC) {
            $insideString = true;
        } elseif ($id === T_END_HEREDOC) {
            $insideString = false;
        } elseif ($id === T_COMMENT) {
            if ($text[0] === '#') {
                echo "H\t$file\t$line\n";
            }
            if ($i + 1 < $n && $tokens[$i + 1][0] === T_CLOSE_TAG && substr($text, 0, 2) !== '/*') {
                echo "Q\t$file\t$line\n";
            }
        }
        if ($text === 'class' && ($id === T_CLASS || $id === T_STRING)) {
            $j = $i + 1;
            while ($j < $n && $tokens[$j][0] === T_WHITESPACE) {
                ++$j;
            }
            if ($classContext === '' && $j < $n
                && preg_match('/^[A-Za-z_$][A-Za-z0-9_]*/', $tokens[$j][1], $match)
                && !in_array($match[0], ['class', 'tr', 'translate', 'null'], true)
                && $tokens[$j][0] !== T_INLINE_HTML) {
                $classContext = $match[0];
            }
            continue;
        }
        $name = callName($tokens[$i]);
        if ($name === null) {
            continue;
        }
        $j = $i + 1;
        while ($j < $n && $tokens[$j][0] === T_WHITESPACE) {
            ++$j;
        }
        if ($j >= $n || $tokens[$j][0] !== '(') {
            continue;
        }
        $k = skipBlank($tokens, $j + 1);
        $flags = $insideString ? ['interp'] : [];
        $context = $classContext;
        if ($name === 'translate') {
            [$ok, $context, $k, $more] = stringArgument($tokens, $k);
            if (!$ok || $k >= $n || $tokens[$k][0] !== ',') {
                continue;
            }
            $flags = array_merge($flags, $more);
            $k = skipBlank($tokens, $k + 1);
        }
        [$ok, $source, $k, $more] = stringArgument($tokens, $k);
        if (!$ok) {
            continue;
        }
        $flags = array_merge($flags, $more);
        $comment = '';
        $plural = 0;
        if ($k < $n && $tokens[$k][0] === ',') {
            $k = skipBlank($tokens, $k + 1);
            [$ok, $comment, $after, $more] = stringArgument($tokens, $k);
            $literalOrNull = true;
            if ($ok) {
                $flags = array_merge($flags, $more);
                $k = $after;
            } elseif ($k < $n && $tokens[$k][0] === T_STRING && $tokens[$k][1] === 'null') {
                ++$k;
            } elseif ($k < $n && $tokens[$k][0] === T_STRING && strtolower($tokens[$k][1]) === 'null'
                && ($m = skipBlank($tokens, $k + 1)) < $n && $tokens[$m][0] === ',') {
                // Any spelling of null, when a count follows it.
                $k = $m;
            } else {
                $k = $after;
                $literalOrNull = false;
            }
            $k = skipBlank($tokens, $k);
            if ($literalOrNull && $k < $n && $tokens[$k][0] === ',') {
                $m = skipBlank($tokens, $k + 1);
                $plural = $m < $n && $tokens[$m][0] !== ')' ? 1 : 0;
            }
        }
        if ($source === '') {
            continue;
        }
        foreach ([$context, $source, $comment] as $text) {
            if (preg_match('//u', $text) !== 1) {
                $flags[] = 'utf8';
            }
        }
        $flags = array_unique($flags);
        sort($flags);
        echo "C\t$file\t", locationLine($tokens, $k), "\t", bin2hex($context), "\t",
            bin2hex($source), "\t", bin2hex($comment), "\t", implode(',', $flags), "\t", $plural, "\n";
    }
}

while (($file = fgets(STDIN)) !== false) {
    $file = rtrim($file, "\n");
    if ($file !== '') {
        listFile($file);
    }
}
