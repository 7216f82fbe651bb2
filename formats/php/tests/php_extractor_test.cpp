// SPDX-License-Identifier: Apache-2.0
// Tests of the PHP loader: snippets of PHP with the messages and the warnings
// they must give, the class context carried between files, and loads of
// every prefix of a sample file.
#include "formats/php/php_extractor.h"
#include "formats/php/php_format.h"

#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"
#include "formats/php/generated_file_marker.h"
#include "formats/php/php_settings.h"
#include "tests/support/catalog_dump.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// What one load leaves behind, copied out of the catalogue, the options and the captured standard
// error, so that a test can look at all four after those objects are gone.
struct LoadResult {
    QString messages; // dumpMessages of the catalogue
    QByteArray warnings; // everything printed on standard error
    QString fallbackContext; // as the loader left it
    QByteArray codecName;
};

// Runs the loader on php as if it were a file named t.php, the name that the expected locations
// and warnings contain. A non-empty fallbackContext plays the class found in an earlier file. The
// checks in here hold for broken snippets too: the load must succeed and must leave
// options.diagnostics empty, so trouble in the PHP shows up only as text on standard error.
LoadResult loadSnippet(const QByteArray &php, const QString &fallbackContext = QString())
{
    QBuffer buffer;
    buffer.setData(php);
    buffer.open(QIODevice::ReadOnly);
    MessageCatalog catalog;
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("t.php");
    options.setFormatSettings(PhpSettings { fallbackContext });
    LoadResult result;
    // Started just before the load and finished just after it, so that the warnings hold the
    // loader's output alone. It must be finished before the result is compared, as the warnings
    // are read from it.
    StderrCapture capture;
    EXPECT_TRUE(loadPhpFile(catalog, buffer, options)) << php.constData();
    result.warnings = capture.finish();
    EXPECT_TRUE(options.diagnostics.isEmpty()) << php.constData();
    result.messages = dumpMessages(catalog);
    // Read back from the options and not from the parameter, because the loader may have stored
    // the name of the first class there.
    result.fallbackContext = options.formatSettings<PhpSettings>().fallbackContext;
    result.codecName = catalog.codecName();
    return result;
}

// One snippet with its whole expected outcome. A line of messages reads
// context|text|comment|state|[]|locations, followed by extracomment= and plural where they apply.
// For example, translate('C', 'b', 'c', 'd') gives "C|b|c|unfinished|[]|t.php:1 plural". Warnings
// must match exactly, so an empty string demands silence.
struct SnippetRow {
    const char *php;
    const char *messages; // UTF-8, one dumpMessage line per message
    const char *warnings;
};

// Each row gets a fresh catalogue and fresh options, so rows can't affect each other and their
// order doesn't matter. A failing row prints its snippet and the loop goes on with the next.
void checkRows(const SnippetRow *rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const SnippetRow &row = rows[i];
        const LoadResult result = loadSnippet(QByteArray(row.php));
        // Both sides are made std::string so that the contents are compared, and not the addresses
        // of two character arrays.
        EXPECT_EQ(std::string(row.messages), result.messages.toStdString()) << row.php;
        EXPECT_EQ(std::string(row.warnings), result.warnings.toStdString()) << row.php;
    }
}

// Takes the row count from the array's type, so adding a row to a table needs no other change. The
// call inside passes two arguments and therefore reaches the overload above, not this template
// again.
template <size_t N> void checkRows(const SnippetRow (&rows)[N])
{
    checkRows(rows, N);
}

} // namespace

// The name must be exactly tr or translate in lower case: $tr, mytr, Translate and TR give
// nothing. White space may stand before the bracket, but a comment there stops the call from being
// seen. The prefixes $this->, self:: and parent:: make no difference.
TEST(PhpExtractor, CallForms)
{
    const SnippetRow rows[] = {
        { "tr(\"a\");", "", "" },
        { "<?php tr(\"a\"); ?> tr(\"b\") <? tr(\"c\");",
            "|a||unfinished|[]|t.php:1\n|c||unfinished|[]|t.php:1\n", "" },
        { "<?= tr('a') ?>", "|a||unfinished|[]|t.php:1\n", "" },
        { "<?php\n# tr(\"a\");\n", "|a||unfinished|[]|t.php:2\n", "" },
        { "<?php $this->tr('a'); self::translate('C', 'b'); parent::tr('c');",
            "|a||unfinished|[]|t.php:1\nC|b||unfinished|[]|t.php:1\n|c||unfinished|[]|t.php:1\n",
            "" },
        { "<?php $tr('a'); mytr('b'); Translate('C', 'c'); TR('d');", "", "" },
        { "<?php translate (\"C\", \"a\"); translate /* no */ (\"C\", \"b\");",
            "C|a||unfinished|[]|t.php:1\n", "" },
        { "<?php translate(\"Ctx\", \"\"); tr(\"\"); translate(\"\", \"Text\");",
            "|Text||unfinished|[]|t.php:1\n", "" },
        // An argument after the comment is a count: 'd' makes the message plural.
        { "<?php translate('C'); translate('C' 'a'); translate('C', 'b', 'c', 'd');",
            "C|b|c|unfinished|[]|t.php:1 plural\n", "" },
        { "<?php tr('a', 'c1' . 'c2'); translate('A' . 'B', 'x' . 'y' . 'z');",
            "|a|c1c2|unfinished|[]|t.php:1\nAB|xyz||unfinished|[]|t.php:1\n", "" },
        { "<?php\ntr('a');\ntr('a');\ntr('a', 'c');",
            "|a||unfinished|[]|t.php:2 t.php:3\n|a|c|unfinished|[]|t.php:4\n", "" },
        { "<?php $a = $b ? tr('a') : 1; /*/ tr('b') */ /**/ tr('c'); // ?> tr('d')\ntr('e');",
            "|a||unfinished|[]|t.php:1\n|c||unfinished|[]|t.php:1\n|e||unfinished|[]|t.php:2\n",
            "" },
        { "<?php ?> <p>tr('a')</p> <<?php tr('b');", "|b||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(tr('a'));", "|a||unfinished|[]|t.php:1\n", "" },
        { "<?php class tr { } tr /* x */ ('a'); tr(\n'b'", "|b||unfinished|[]|t.php:2\n", "" },
    };
    checkRows(rows);
}

TEST(PhpExtractor, Escapes)
{
    const SnippetRow rows[] = {
        { "<?php tr('It\\'s');", "|It's||unfinished|[]|t.php:1\n", "" },
        { "<?php tr('C:\\dir\\\\x\\n');", "|C:\\dir\\x\\n||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"A\\x41\\101\\q\");", "|AAA\\q||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"\\777\");", "|\xEF\xBF\xBD||unfinished|[]|t.php:1\n",
            "t.php:1: String is not valid UTF-8\n" },
        { "<?php tr(\"\\501\\1012\\x414\\x4g\");", "|AA2A4\x04g||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"\\xg\\x\");", "|\\xg\\x||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"Cost: \\$5\");", "|Cost: $5||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"\\n\\r\\t\\v\\f\\\\\\\"\\'\\e\");",
            "|\n\r\t\v\f\\\"\\'\x1b||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"a\\\nb\");", "|a\\\nb||unfinished|[]|t.php:2\n", "" },
        { "<?php tr('Hi $name');", "|Hi $name||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"Gr\xC3\xBC\xC3\x9F\xF0\x9F\x98\x80\");",
            "|Gr\xC3\xBC\xC3\x9F\xF0\x9F\x98\x80||unfinished|[]|t.php:1\n", "" },
        // Byte escapes give bytes and \\u{} a character's bytes, read as UTF-8 together
        // with the characters around them.
        { "<?php tr(\"Caf\\xC3\\xA9 \\303\\251 \\u{e9} \\u{1F600}\\u{00041}\");",
            "|Caf\xC3\xA9 \xC3\xA9 \xC3\xA9 \xF0\x9F\x98\x80\x41||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"\\xC3\xC3\xA9\");", "|\xEF\xBF\xBD\xC3\xA9||unfinished|[]|t.php:1\n",
            "t.php:1: String is not valid UTF-8\n" },
        { "<?php tr(\"a\nb\\xE9\");", "|a\nb\xEF\xBF\xBD||unfinished|[]|t.php:2\n",
            "t.php:1: String is not valid UTF-8\n" },
        { "<?php tr(\"\\u{D800}\");",
            "|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD||unfinished|[]|t.php:1\n",
            "t.php:1: String is not valid UTF-8\n" },
        // PHP keeps "\\u" without '{' and refuses to compile a bad "\\u{".
        { "<?php tr(\"\\u263A \\u{} \\u{110000} \\u{12\");",
            "|\\u263A \\u{} \\u{110000} \\u{12||unfinished|[]|t.php:1\n", "" },
    };
    checkRows(rows);
}

// A variable, or an expression joined on with a dot, in the context or the text drops the message,
// as the full text isn't known. It costs one warning, and scanning goes on, so the tr('b') after
// it is still found.
TEST(PhpExtractor, VariablesAndConcatenation)
{
    // The two warnings take their lines differently. A variable is reported where its own literal
    // starts, so "b $x" on the third line gives 3. A concatenation is reported at what follows the
    // dot, so $name on the second line gives 2 although "Hello " is on the first.
    const SnippetRow rows[] = {
        { "<?php tr(\"Hi $name\"); tr('b');", "|b||unfinished|[]|t.php:1\n",
            "t.php:1: String used in translation contains a variable\n" },
        { "<?php tr(\"\\x$a\");", "", "t.php:1: String used in translation contains a variable\n" },
        { "<?php translate(\"Ctx\", \"Hello\" . \" world\");",
            "Ctx|Hello world||unfinished|[]|t.php:1\n", "" },
        { "<?php translate(\"Ctx\", \"Hello \" .\n $name);", "",
            "t.php:2: String used in translation is concatenated with an expression\n" },
        { "<?php translate(\"$c\", \"Text\");", "",
            "t.php:1: String used in translation contains a variable\n" },
        { "<?php tr(\n\"a\" .\n\"b $x\"\n);", "",
            "t.php:3: String used in translation contains a variable\n" },
    };
    checkRows(rows);
}

// Trouble in the comment never costs the message, unlike trouble in the context or the text. null
// in any case and a plain variable both mean no comment and give no warning. "Note" . $x keeps the
// part read so far and warns, while "Note $x" is dropped whole with a warning. The last row checks
// that a comment doesn't leak into the next call.
TEST(PhpExtractor, CommentArgument)
{
    const SnippetRow rows[] = {
        { "<?php translate(\"Ctx\", \"Text\", null);", "Ctx|Text||unfinished|[]|t.php:1\n", "" },
        { "<?php translate(\"Ctx\", \"Text\", NULL);", "Ctx|Text||unfinished|[]|t.php:1\n", "" },
        { "<?php translate(\"Ctx\", \"Text\", $c);", "Ctx|Text||unfinished|[]|t.php:1\n", "" },
        { "<?php translate(\"Ctx\", \"Text\", \"Note\" . $x);",
            "Ctx|Text|Note|unfinished|[]|t.php:1\n",
            "t.php:1: String used in translation is concatenated with an expression\n" },
        { "<?php tr(\"a\", \"Note $x\");", "|a||unfinished|[]|t.php:1\n",
            "t.php:1: String used in translation contains a variable\n" },
        { "<?php tr('a', 'c'); tr('b');", "|a|c|unfinished|[]|t.php:1\n|b||unfinished|[]|t.php:1\n",
            "" },
    };
    checkRows(rows);
}

// A further argument after a literal or null comment is the count of a
// plural message, whatever it holds; the message is recorded on the line of
// the token after the comment, as without a count. The count's code is
// scanned as any code.
TEST(PhpExtractor, PluralCalls)
{
    // Two calls of the same text on one line add a single location, as with the counts 3 and -1.
    // The message is recorded before its count is scanned, which is why 'a' comes before the 'x'
    // called inside its count. Input that ends after $n still gives a plural, but input that ends
    // right after the comma doesn't, since no count has begun.
    const SnippetRow rows[] = {
        { "<?php tr('%n file(s)', null, $count);", "|%n file(s)||unfinished|[]|t.php:1 plural\n",
            "" },
        { "<?php tr('%n file(s)', 'in a folder', $count);",
            "|%n file(s)|in a folder|unfinished|[]|t.php:1 plural\n", "" },
        { "<?php translate('Cart', '%n item(s)', null, $count);",
            "Cart|%n item(s)||unfinished|[]|t.php:1 plural\n", "" },
        { "<?php translate('Cart', '%n item(s)', 'badge', $this->cart->count());",
            "Cart|%n item(s)|badge|unfinished|[]|t.php:1 plural\n", "" },
        { "<?php class Cart { function f() { return $this->tr('%n', NULL, count($a) - 1); } }",
            "Cart|%n||unfinished|[]|t.php:1 plural\n", "" },
        { "<?php tr('%n', null, 3); tr('%n', null, -1); tr('b', null, 0)",
            "|%n||unfinished|[]|t.php:1 plural\n|b||unfinished|[]|t.php:1 plural\n", "" },
        // Brackets, strings, braces and calls inside the count; a call in it is a call.
        { "<?php tr('a', null, [1, 2][$i]); tr('b', null, $m[f($x, ')')]['(']);",
            "|a||unfinished|[]|t.php:1 plural\n|b||unfinished|[]|t.php:1 plural\n", "" },
        { "<?php tr('a', null, match ($x) { 1 => 2, default => 3 }); tr('b');",
            "|a||unfinished|[]|t.php:1 plural\n|b||unfinished|[]|t.php:1\n", "" },
        { "<?php tr('a', null, (function () { return tr('x'); })()); tr('b');",
            "|a||unfinished|[]|t.php:1 plural\n|x||unfinished|[]|t.php:1\n"
            "|b||unfinished|[]|t.php:1\n",
            "" },
        { "<?php tr('a', null, \"(\" . ')', $more); tr('b');",
            "|a||unfinished|[]|t.php:1 plural\n|b||unfinished|[]|t.php:1\n", "" },
        // A trailing comma, or a comment alone, is no count.
        { "<?php tr('a', null,); translate('C', 'b', 'c' , ); tr('d', null, /* none */ );",
            "|a||unfinished|[]|t.php:1\nC|b|c|unfinished|[]|t.php:1\n|d||unfinished|[]|t.php:1\n",
            "" },
        { "<?php tr('a', null, /* the count */ $n);", "|a||unfinished|[]|t.php:1 plural\n", "" },
        // Only after a literal or null comment.
        { "<?php tr('a', $comment, $n); tr('b', 'c' . $x, $n);",
            "|a||unfinished|[]|t.php:1\n|b|c|unfinished|[]|t.php:1\n",
            "t.php:1: String used in translation is concatenated with an expression\n" },
        // The line is that of the comma after the comment.
        { "<?php tr('a',\n null\n , $n\n);", "|a||unfinished|[]|t.php:3 plural\n", "" },
        { "<?php translate('C',\n'a',\n'c',\n$n);", "C|a|c|unfinished|[]|t.php:3 plural\n", "" },
        // One plural call of a text makes its message plural.
        { "<?php tr('a'); tr('a', null, $n); tr('b', null, $n); tr('b');",
            "|a||unfinished|[]|t.php:1 plural\n|b||unfinished|[]|t.php:1 plural\n", "" },
        { "<?php\n//: note\necho tr('a', null, $n), tr('b');",
            "|a||unfinished|[]|t.php:3 extracomment=note plural\n"
            "|b||unfinished|[]|t.php:3 extracomment=note\n",
            "" },
        { "<?php tr('a', NULL\n); tr('b', Null\n, $n);",
            "|a||unfinished|[]|t.php:1\n|b||unfinished|[]|t.php:3 plural\n", "" },
        { "<?php tr('a', null, $n", "|a||unfinished|[]|t.php:1 plural\n", "" },
        { "<?php tr('a', null, ", "|a||unfinished|[]|t.php:1\n", "" },
    };
    checkRows(rows);
}

TEST(PhpExtractor, Locations)
{
    const SnippetRow rows[] = {
        { "<?php translate(\"Ctx\",\n  \"Text\"\n);", "Ctx|Text||unfinished|[]|t.php:3\n", "" },
        { "<?php translate(\"Ctx\",\n\"Text\");", "Ctx|Text||unfinished|[]|t.php:2\n", "" },
        { "<?php tr('a',\n'c'\n\n);", "|a|c|unfinished|[]|t.php:4\n", "" },
        { "<?php tr('a', null\n);", "|a||unfinished|[]|t.php:2\n", "" },
        { "<?php tr('a'\n// done\n);", "|a||unfinished|[]|t.php:3\n", "" },
        { "<?php tr('a'\r\n);\r\ntr('b');",
            "|a||unfinished|[]|t.php:2\n|b||unfinished|[]|t.php:3\n", "" },
        { "<?php tr('a\n\nb');", "|a\n\nb||unfinished|[]|t.php:3\n", "" },
    };
    checkRows(rows);
}

TEST(PhpExtractor, ExtraComments)
{
    // A space before the colon, or a '#' in place of the slashes, makes an ordinary comment.
    // Collected text survives a close tag and the next open tag. When two calls merge into one
    // message, their different extra comments are both kept, with a line of ten dashes between
    // them.
    const SnippetRow rows[] = {
        { "<?php\n//: first\n//:  second\necho tr(\"a\"), tr(\"b\");\necho tr(\"c\");",
            "|a||unfinished|[]|t.php:4 extracomment=first second\n"
            "|b||unfinished|[]|t.php:4 extracomment=first second\n"
            "|c||unfinished|[]|t.php:5\n",
            "" },
        { "<?php /*: block\n  text */ tr('x') } tr('y');",
            "|x||unfinished|[]|t.php:2 extracomment=block text\n|y||unfinished|[]|t.php:2\n", "" },
        { "<?php // : no\n/* :no */ #: no\n tr('x');", "|x||unfinished|[]|t.php:3\n", "" },
        { "<?php //:a\n/*:b*/ ?> <?php tr('x');", "|x||unfinished|[]|t.php:2 extracomment=a b\n",
            "" },
        { "<?php //:one\n tr('x'); //:two\n tr('x');",
            "|x||unfinished|[]|t.php:2 t.php:3 extracomment=one\n----------\ntwo\n", "" },
        { "<?php //:\n tr('x');", "|x||unfinished|[]|t.php:2\n", "" },
    };
    checkRows(rows);
}

// From a '#' to the end of its line a quote opens a literal only when the
// literal closes on that line; a call on the line is still found.
TEST(PhpExtractor, HashLines)
{
    // In "see 'tr("x")' and tr('y') it's" the first two quotes pair up on the line and hide x,
    // then y is found, and the last quote has no partner and counts for nothing. In "a 'b\' c" the
    // escaped quote can't close the literal, so the opening one is ignored as well. Were such a
    // quote to open a literal, it would swallow the tr('a') on the next line.
    const SnippetRow rows[] = {
        { "<?php\n# mark both rra id's as seen\ntr('a');\n", "|a||unfinished|[]|t.php:3\n", "" },
        { "<?php\n# it's Bob's\ntr('a');", "|a||unfinished|[]|t.php:3\n", "" },
        { "<?php\n# it's Bob's dog's\ntr('a');", "|a||unfinished|[]|t.php:3\n", "" },
        { "<?php\n# say \"hi\ntr(\"a\");", "|a||unfinished|[]|t.php:3\n", "" },
        { "<?php\n# a 'b\\' c\ntr('a');", "|a||unfinished|[]|t.php:3\n", "" },
        { "<?php # see 'tr(\"x\")' and tr('y') it's\n", "|y||unfinished|[]|t.php:1\n", "" },
        { "<?php # it's\n$x = 'y\n'; tr('a');", "|a||unfinished|[]|t.php:3\n", "" },
        { "<?php\n  # tr(\"x\") isn't\n", "|x||unfinished|[]|t.php:2\n", "" },
        { "<?php #[Route('/it\\'s')]\ntr('a'); # done", "|a||unfinished|[]|t.php:2\n", "" },
        { "<?php # <<<EOT\ntr('a');\nEOT;", "|a||unfinished|[]|t.php:2\n", "" },
        { "<?php # /* it's\n */ tr('a');", "|a||unfinished|[]|t.php:2\n", "" },
        // A close tag ends the '#' line: the literal after the next open
        // tag may close on a later line.
        { "<?php # a ?><?php $s = 'b\n'; tr('c');", "|c||unfinished|[]|t.php:2\n", "" },
        { "<?php tr('a'); #", "|a||unfinished|[]|t.php:1\n", "" },
        { "<?php tr('a'); # it's", "|a||unfinished|[]|t.php:1\n", "" },
        { "<?php $a = '#'; tr('it''s');", "|it||unfinished|[]|t.php:1\n", "" },
    };
    checkRows(rows);
}

// A closing label's indentation is taken off each body line: with four spaces before EOT, a line
// indented by six keeps two, and a blank line with fewer becomes empty. The line break before the
// closing label isn't part of the value, so \r\n stays between a and b but not after b.
TEST(PhpExtractor, HeredocAndNowdoc)
{
    // A label closes the body only at the start of a line, after optional white space, and only as
    // a whole word: EOTX and EOT2 are text. An empty body is an empty text and gives no message.
    // Without a closing label the rest of the input belongs to the body, and the warning names the
    // line of the "<<<".
    const SnippetRow rows[] = {
        { "<?php translate('Mail', <<<'TXT'\nHello\nTXT);", "Mail|Hello||unfinished|[]|t.php:3\n",
            "" },
        { "<?php tr(<<<'EOT'\n    Dear 'user',\n      it's \"fine\" \\n $x\n    EOT\n);",
            "|Dear 'user',\n  it's \"fine\" \\n $x||unfinished|[]|t.php:5\n", "" },
        { "<?php tr(<<<EOT\n  A\\x41\\101 \\\"q\\\" \"r\" 'x' \\$5 \\e\n  EOT);",
            "|AAA \\\"q\\\" \"r\" 'x' $5 \x1b||unfinished|[]|t.php:3\n", "" },
        { "<?php tr(<<<EOT\n  Caf\\xC3\\xA9 \\u{e9}\n  EOT);",
            "|Caf\xC3\xA9 \xC3\xA9||unfinished|[]|t.php:3\n", "" },
        { "<?php translate(<<<C\nCtx\nC, <<<\"S\"\n  Source\n  S, <<<'N'\n\tNote\n\tN);",
            "Ctx|Source|Note|unfinished|[]|t.php:7\n", "" },
        { "<?php tr(<<<  EOT\n    a\n  \n\n    b\n    EOT);", "|a\n\n\nb||unfinished|[]|t.php:6\n",
            "" },
        { "<?php tr(<<<EOT\nEOTX\n EOT2 EOT\nEOT\n);", "|EOTX\n EOT2 EOT||unfinished|[]|t.php:5\n",
            "" },
        { "<?php tr(<<<'EOT'\r\n  a\r\n  b\r\n  EOT\r\n);", "|a\r\nb||unfinished|[]|t.php:5\n",
            "" },
        { "<?php tr('a' . <<<EOT\nb\nEOT . \"c\");", "|abc||unfinished|[]|t.php:3\n", "" },
        { "<?php tr(<<<\xC3\xA4\n\xC3\xA4x\n\xC3\xA4);", "|\xC3\xA4x||unfinished|[]|t.php:3\n",
            "" },
        // Bodies open no literals or comments.
        { "<?php $x = <<<EOT\nit's \"q\" // /* ?> tr('no') \\\nEOT;\ntr('a');",
            "|a||unfinished|[]|t.php:4\n", "" },
        { "<?php $x = <<<'EOT'\n  it's\n  EOT;\ntr('a');", "|a||unfinished|[]|t.php:4\n", "" },
        { "<?php tr(<<<EOT\nEOT); tr('b');", "|b||unfinished|[]|t.php:2\n", "" },
        // Not a heredoc: the label must end its line.
        { "<?php $a = $b <<< 'x'; $c = 1 << 2; tr('c'); $d = <<<EOT x\n;",
            "|c||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(<<<EOT\nHi $name\nEOT); tr(<<<EOT\n{$a}\nEOT\n); tr('b');",
            "|b||unfinished|[]|t.php:6\n",
            "t.php:1: String used in translation contains a variable\n"
            "t.php:3: String used in translation contains a variable\n" },
        { "<?php tr('a');\ntr(<<<EOT\nb\n", "|a||unfinished|[]|t.php:1\n",
            "t.php:2: Unterminated string\n" },
        { "<?php tr('a');\n$x = <<<'EOT'\nb\n EOTa\n", "|a||unfinished|[]|t.php:1\n",
            "t.php:2: Unterminated string\n" },
    };
    checkRows(rows);
}

// Comments in the argument list are passed over like white space; those
// beginning with ':' still give the call its extra comment.
TEST(PhpExtractor, CommentsInArguments)
{
    // An extra comment found inside the argument list still reaches the call that is being read,
    // although the call began before it. When a block comment is never closed, the input ends
    // there and the arguments read so far still make a message.
    const SnippetRow rows[] = {
        { "<?php tr(/* note for the team */ 'Save');", "|Save||unfinished|[]|t.php:1\n", "" },
        { "<?php translate('Ctx', /* a */ 'Text' /* b */, // c\n 'Comment' /** d */);",
            "Ctx|Text|Comment|unfinished|[]|t.php:2\n", "" },
        { "<?php tr(\"a\" . /* x */ \"b\" /* y */ . 'c');", "|abc||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(/*: for the button */ 'Save'); tr('x');",
            "|Save||unfinished|[]|t.php:1 extracomment=for the button\n|x||unfinished|[]|t.php:1\n",
            "" },
        { "<?php tr('a' //: trailing\n);", "|a||unfinished|[]|t.php:2 extracomment=trailing\n",
            "" },
        { "<?php tr('a', /*: note */ $n);", "|a||unfinished|[]|t.php:1 extracomment=note\n", "" },
        { "<?php tr(/* x */ $v); tr('a', /* c */ null /* d */\n);", "|a||unfinished|[]|t.php:2\n",
            "" },
        { "<?php tr /* x */ ('a'); tr // x\n('b');", "", "" },
        { "<?php tr('a', /* open", "|a||unfinished|[]|t.php:1\n",
            "t.php: Unterminated PHP comment starting at line 1\n\n" },
    };
    checkRows(rows);
}

// Compiled translation files are recognised by their first line alone.
TEST(PhpExtractor, CompiledTranslationFilesSkipped)
{
    // Taken from the function that defines the marker, so the rows stay right if its text changes.
    const QByteArray marker = generatedPhpFileMarker();
    struct Row {
        QByteArray php;
        const char *messages;
    };
    const Row rows[] = {
        { marker + "\nreturn ['a' => tr('x')];\n", "" },
        { marker + "\n", "" },
        { marker + "\r\ntr('x');\n", "|x||unfinished|[]|t.php:2\n" },
        { marker + " tr('x');\n", "" }, // the rest of the line is a // comment
        { marker + "x\ntr('x');\n", "|x||unfinished|[]|t.php:2\n" },
        { "\xEF\xBB\xBF" + marker + "\ntr('x');\n", "|x||unfinished|[]|t.php:2\n" },
        { marker.left(marker.size() - 1) + "\ntr('x');\n", "|x||unfinished|[]|t.php:2\n" },
    };
    for (const Row &row : rows) {
        const LoadResult result = loadSnippet(row.php);
        EXPECT_EQ(std::string(row.messages), result.messages.toStdString()) << row.php.constData();
        // The codec must be set for skipped files as well, so the early return may not come before
        // it is set.
        EXPECT_EQ("UTF-8", result.codecName);
    }

    // Nothing past the first line is read.
    QBuffer buffer;
    // One mebibyte of filler after the marker line makes the file far larger than what is needed
    // to recognise it.
    buffer.setData(marker + "\n" + QByteArray(1 << 20, 'x'));
    buffer.open(QIODevice::ReadOnly);
    MessageCatalog catalog;
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("t.php");
    EXPECT_TRUE(loadPhpFile(catalog, buffer, options));
    // The loader must return with the device still at its start, so the check of the first line
    // may not leave any bytes consumed.
    EXPECT_EQ(0, buffer.pos());
    EXPECT_EQ(0, catalog.messageCount());
}

// Broken input costs only the call it falls in, and messages found earlier are kept. End of input
// serves as the token after an argument, so tr('a' without its bracket still counts.
TEST(PhpExtractor, UnterminatedInput)
{
    // An unterminated string is reported on the line of its opening quote. A backslash takes the
    // next quote with it, so 'a\' is still open at the end of the input. In tr('a' . "b there are
    // two warnings: one for the open literal, and one because the dot is then followed by no
    // usable literal.
    const SnippetRow rows[] = {
        { "<?php tr(\"a\"); tr(\"b", "|a||unfinished|[]|t.php:1\n",
            "t.php:1: Unterminated string\n" },
        { "<?php tr('a');\n\n $x = 'open\n", "|a||unfinished|[]|t.php:1\n",
            "t.php:3: Unterminated string\n" },
        { "<?php tr('a\\');", "", "t.php:1: Unterminated string\n" },
        { "<?php tr(\"a\\\");", "", "t.php:1: Unterminated string\n" },
        { "<?php tr(\"a\\", "", "t.php:1: Unterminated string\n" },
        { "<?php tr('a\\", "", "t.php:1: Unterminated string\n" },
        { "<?php tr('a');\n/* open\n\n", "|a||unfinished|[]|t.php:1\n",
            "t.php: Unterminated PHP comment starting at line 2\n\n" },
        { "<?php tr('a'); /*/", "|a||unfinished|[]|t.php:1\n",
            "t.php: Unterminated PHP comment starting at line 1\n\n" },
        { "<?php tr('a' . \"b", "",
            "t.php:1: Unterminated string\n"
            "t.php:1: String used in translation is concatenated with an expression\n" },
        { "<?php tr('a' .\n", "",
            "t.php:2: String used in translation is concatenated with an expression\n" },
        { "<?php tr('a'", "|a||unfinished|[]|t.php:1\n", "" },
        { "<?php tr('a') // end", "|a||unfinished|[]|t.php:1\n", "" },
        { "<", "", "" },
        { "<?", "", "" },
    };
    checkRows(rows);
}

TEST(PhpExtractor, Encoding)
{
    // Invalid bytes written directly in the file become U+FFFD without a warning, unlike those
    // made by escapes. The lone \xC3 doesn't take the closing quote with it. The literal is split
    // after \xFF because a C++ hex escape has no length limit and would read the b as another
    // digit.
    const SnippetRow rows[] = {
        { "\xEF\xBB\xBF<?php tr('a');", "|a||unfinished|[]|t.php:1\n", "" },
        { "<?php tr('\xEF\xBB\xBF');", "|\xEF\xBB\xBF||unfinished|[]|t.php:1\n", "" },
        { "<?php tr(\"a\xFF"
          "b\"); tr('\xC3');",
            "|a\xEF\xBF\xBD"
            "b||unfinished|[]|t.php:1\n|\xEF\xBF\xBD||unfinished|[]|t.php:1\n",
            "" },
        { "<?php tr\xC3\xA4('x');", "|x||unfinished|[]|t.php:1\n", "" },
    };
    checkRows(rows);
    // A NUL byte is an ordinary character.
    const LoadResult result = loadSnippet(QByteArray("<?php tr('a\0b');", 16));
    // The snippet is built with its length, 16, since a plain C string would end at the NUL. The
    // comparison is between QStrings for the same reason.
    EXPECT_EQ(QStringLiteral("|a") + QChar(0) + QStringLiteral("b||unfinished|[]|t.php:1\n"),
        result.messages);
    EXPECT_EQ("UTF-8", result.codecName);
}

// The first class name found fills an empty fallback context, and from then on it stays: calls in
// class B still get A, and an incoming Page is replaced by neither. Calls before the class keep
// the empty context, and the context given to translate wins over the fallback.
TEST(PhpExtractor, ClassContext)
{
    const QByteArray php = "<?php tr('a');\nclass A extends Base {\n function f() { tr('b'); }\n}\n"
                           "class B { function g() { tr('c'); translate('X', 'd'); } }\n";
    const LoadResult fresh = loadSnippet(php);
    EXPECT_EQ("|a||unfinished|[]|t.php:1\nA|b||unfinished|[]|t.php:3\n"
              "A|c||unfinished|[]|t.php:5\nX|d||unfinished|[]|t.php:5\n",
        fresh.messages.toStdString());
    EXPECT_EQ("A", fresh.fallbackContext.toStdString());

    const LoadResult incoming = loadSnippet(php, QStringLiteral("Page"));
    EXPECT_EQ("Page|a||unfinished|[]|t.php:1\nPage|b||unfinished|[]|t.php:3\n"
              "Page|c||unfinished|[]|t.php:5\nX|d||unfinished|[]|t.php:5\n",
        incoming.messages.toStdString());
    EXPECT_EQ("Page", incoming.fallbackContext.toStdString());

    // "class" must be followed by a name; anything else leaves the context alone.
    const LoadResult noName = loadSnippet("<?php class { tr('a'); } class tr('b');");
    // In "class tr('b')" the word tr is read as a call and not as the name of a class, so 'b' is
    // found with an empty context.
    EXPECT_EQ(
        "|a||unfinished|[]|t.php:1\n|b||unfinished|[]|t.php:1\n", noName.messages.toStdString());
    EXPECT_EQ("", noName.fallbackContext.toStdString());
}

// The update tool loads a PHP file and then its template with one options
// record; the template's tr calls take the class of the PHP file, and each
// load starts afresh outside PHP.
TEST(PhpExtractor, ClassContextCarriesIntoTemplate)
{
    MessageCatalog catalog;
    CatalogIoOptions options;
    // The second file ends inside PHP, with no close tag. The third opens with tr('d') as plain
    // text, which would become a message if the scanner's state were carried over along with the
    // class.
    const QByteArray files[][2] = {
        { "page.php", "<?php class Page { function f() { tr('a'); } }" },
        { "page.html.php", "<p><?= tr('b') ?></p>\n<?php tr('c');" },
        { "other.html.php", "tr('d'); <?php tr('e');" },
    };
    // One capture spans all three loads, so a warning from any of them fails the check below.
    StderrCapture capture;
    for (const auto &file : files) {
        QBuffer buffer;
        buffer.setData(file[1]);
        buffer.open(QIODevice::ReadOnly);
        options.inputFileName = QString::fromLatin1(file[0]);
        EXPECT_TRUE(loadPhpFile(catalog, buffer, options));
    }
    EXPECT_EQ("", capture.finish().toStdString());
    EXPECT_EQ("Page|a||unfinished|[]|page.php:1\nPage|b||unfinished|[]|page.html.php:1\n"
              "Page|c||unfinished|[]|page.html.php:2\nPage|e||unfinished|[]|other.html.php:1\n",
        dumpMessages(catalog).toStdString());
    // No PHP settings were put into the options beforehand; the loader has to create them to hand
    // the class on.
    EXPECT_EQ("Page", options.formatSettings<PhpSettings>().fallbackContext.toStdString());
}

TEST(PhpExtractor, RegisteredAsPhpFormat)
{
    // Must come before the lookup and before the load by file name below, which both depend on the
    // registered handlers. The other tests call the loader directly and don't need it.
    registerPhpFormat();
    const FormatHandler *handler = findFormatHandler(QStringLiteral("php"));
    // An assertion and not an expectation, because the lines below dereference the handler.
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ("PHP source files", handler->description.toStdString());
    EXPECT_TRUE(handler->loader == &loadPhpFile);
    // The format can only be read: there is no function to write PHP files.
    EXPECT_TRUE(handler->saver == nullptr);
    EXPECT_EQ(FormatFileKind::SourceFiles, handler->fileKind);
    EXPECT_EQ(0, handler->priority);

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // The extension is in upper case to check that "auto" still settles on the PHP loader.
    const QString fileName = directory.filePath(QStringLiteral("Form.PHP"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?php\ntranslate('Form', 'Save');\n");
    // Closed before the load so that the buffered text is on disk when the file is opened again by
    // name.
    file.close();

    MessageCatalog catalog;
    CatalogIoOptions options;
    EXPECT_TRUE(catalog.load(fileName, options, QStringLiteral("auto")));
    EXPECT_EQ("", options.diagnosticText().toStdString());
    EXPECT_EQ(("Form|Save||unfinished|[]|" + fileName + ":2\n").toStdString(),
        dumpMessages(catalog).toStdString());
    EXPECT_EQ("UTF-8", catalog.codecName());
}

// Every prefix of a file that uses each construct loads without a crash or a
// hang and never yields more messages than the whole file.
TEST(PhpExtractor, EveryPrefixLoads)
{
    // The whole file gives three messages: the tr call in class A, the translate call with the
    // context Ctx, and the tr call in the "<?=" tag, which takes A as its context. Its bytes
    // outside ASCII, at the start and in the last text, make some prefixes end in the middle of a
    // character.
    const QByteArray php = "\xEF\xBB\xBF<html><?php\n//: note\nclass A {\n"
                           "  function f() { echo $this->tr(\"A\\x41\\101\\q\\$\", 'c' . 'd');\n"
                           "  /* block */ translate('Ctx', \"It's\" . 'x', null); }\n"
                           "}\n?>\n<p><?= tr('Gr\xC3\xBC\xC3\x9F') ?></p>\n";
    // Many prefixes end inside a literal or a comment and print warnings. They are caught here to
    // keep them out of the test output and aren't compared.
    StderrCapture capture;
    // Runs from the empty input up to and including the whole file, one byte at a time.
    for (int length = 0; length <= php.size(); ++length) {
        QBuffer buffer;
        buffer.setData(php.left(length));
        buffer.open(QIODevice::ReadOnly);
        MessageCatalog catalog;
        CatalogIoOptions options;
        options.inputFileName = QStringLiteral("t.php");
        EXPECT_TRUE(loadPhpFile(catalog, buffer, options)) << length;
        EXPECT_LE(catalog.messageCount(), 3) << length;
        // Without this exact count, a loader that found nothing at all would pass the upper bound
        // above.
        if (length == php.size()) {
            EXPECT_EQ(3, catalog.messageCount());
        }
    }
}
