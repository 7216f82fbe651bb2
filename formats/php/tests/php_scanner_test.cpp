// SPDX-License-Identifier: Apache-2.0
// Tests of PhpScanner: the significant-token scan must give exactly the
// tokens, lines, texts and warnings that the token-by-token scan gives for
// the same kinds, also when a caller switches between the two.
#include "formats/php/php_scanner.h"
#include "formats/php/tests/significant_token.h"

#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <random>

namespace {

// How the scanner under test is driven: 0 for nextToken, 1 and 2 for
// nextSignificantToken without and with statement ends.
using Choices = std::vector<int>;

struct ScanRecord {
    QStringList tokens;
    QByteArray warnings;
};

QString describe(PhpToken token, PhpScanner &scanner, bool withLine)
{
    QString text = QString::number(int(token));
    if (withLine)
        text += QLatin1Char('@') + QString::number(scanner.tokenStartLine());
    text += QLatin1Char('|') + scanner.identifierText().toString() + QLatin1Char('|')
        + scanner.commentText().toString() + QLatin1Char('|') + scanner.stringText().toString()
        + (scanner.hasVariable() ? QLatin1String("|$") : QLatin1String("|"));
    return text;
}

// The reference: nextToken only, dropping what a significant scan passes over.
ScanRecord scanByTokens(const QString &text, const Choices &choices)
{
    ScanRecord record;
    StderrCapture capture;
    PhpScanner scanner(text, QStringLiteral("t.php"));
    for (int choice : choices) {
        PhpToken token;
        do {
            token = scanner.nextToken();
        } while (choice != 0 && !isSignificant(token, scanner, choice == 2));
        // The line of an end of input found by a significant scan is not
        // defined; nobody asks for it.
        record.tokens.append(
            describe(token, scanner, choice == 0 || token != PhpToken::EndOfInput));
        if (token == PhpToken::EndOfInput)
            break;
    }
    record.warnings = capture.finish();
    return record;
}

ScanRecord scanMixed(const QString &text, const Choices &choices)
{
    ScanRecord record;
    StderrCapture capture;
    PhpScanner scanner(text, QStringLiteral("t.php"));
    for (int choice : choices) {
        const PhpToken token
            = choice == 0 ? scanner.nextToken() : scanner.nextSignificantToken(choice == 2);
        record.tokens.append(
            describe(token, scanner, choice == 0 || token != PhpToken::EndOfInput));
        if (token == PhpToken::EndOfInput)
            break;
    }
    record.warnings = capture.finish();
    return record;
}

void expectSameScan(const QString &text, const Choices &choices)
{
    const ScanRecord expected = scanByTokens(text, choices);
    const ScanRecord actual = scanMixed(text, choices);
    EXPECT_EQ(expected.tokens.join(QLatin1Char('\n')).toStdString(),
        actual.tokens.join(QLatin1Char('\n')).toStdString())
        << text.toStdString();
    EXPECT_EQ(expected.warnings.toStdString(), actual.warnings.toStdString()) << text.toStdString();
}

} // namespace

TEST(PhpScanner, SignificantScanOnSamples)
{
    const char *samples[] = {
        "<?php class A { function f() { return $this->tr('x'); } }",
        "<?php 9tr('a'); x9tr('b'); $9tr('c'); _tr('d'); \xC3\xA4tr('e'); $$tr('f');",
        "<?php Translate translate translated classy class_ ctr tr2 tr",
        "<?php 'a\\'tr' \"b\\\\\" tr \"c\\\"tr\" tr '\\\\\\\\' tr",
        "<?php //: one\n// two tr\n/*: three */ /* four tr */ /**/ tr /*/ tr */ tr",
        "<?php a ? b : c; ?> tr <? tr ?> x <?tr ?><?classX",
        "<?php tr; } { tr /* open",
        "<?php tr 'open",
        "<?php tr \"open\\",
        "<?php x /",
        "<?php\n\n;\n}\ntr\n",
        "<?php # it's tr('a') 'b' tr\n 'c' tr # \"d\\\" tr\n\"e\" tr",
        "<?php # a ?> <?php 'b\n' tr # x ?>'<?php tr",
        "<?php $x = <<<EOT\n tr 'x /* \n EOT; tr <<<'N'\nclass\nN\n tr",
        "<?php tr(<<<  \"A\"\r\nA\r\n, <<<A\rA\r) << <<<B x\nB tr <<<\xC3\xA4\n\xC3\xA4; tr",
        "<?php # <<<EOT\n tr\nEOT tr",
        "<?php tr <<<EOT\nopen tr",
        "<?php tr <<<EOT\nEOTX\n\tEOT",
    };
    for (const char *sample : samples) {
        const QString text = QString::fromUtf8(sample);
        for (int choice = 0; choice < 3; ++choice)
            expectSameScan(text, Choices(64, choice));
        Choices alternating;
        for (int i = 0; i < 64; ++i)
            alternating.push_back(i % 3);
        expectSameScan(text, alternating);
    }
}

// Random texts made of the pieces the scanner reacts to, scanned with random
// switches between the two ways.
TEST(PhpScanner, SignificantScanOnRandomTexts)
{
    const char *pieces[] = {
        "<?",
        "?>",
        "<",
        "?",
        "tr",
        "translate",
        "class",
        "null",
        "t",
        "c",
        "$",
        "9",
        "x",
        "_",
        " ",
        "\n",
        "'",
        "\"",
        "\\",
        "/",
        "*",
        ":",
        ";",
        "}",
        "{",
        "(",
        ")",
        ",",
        ".",
        "\xC3\xA4",
        "//",
        "/*",
        "*/",
        "\\x4",
        "\\101",
        "//:",
        "/*:",
        "\r\n",
        "ab",
        "$tr",
        "tra",
        "cl",
        "class",
        "translate",
        "\xFF",
        "\\'",
        "\\\"",
        "?>",
        "<?",
        "<?php ",
        "#",
        "# it's",
        "<<<",
        "<<<EOT\n",
        "<<<'EOT'\n",
        "<<<\"EOT\"\r\n",
        "EOT",
        "\n EOT",
        "\nEOT;",
        "\t",
        "\r",
    };
    const int pieceCount = int(sizeof pieces / sizeof *pieces);
    std::mt19937 random(20241223);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        const int length = int(random() % 40);
        if (random() % 4 != 0)
            bytes += "<?php ";
        for (int i = 0; i < length; ++i)
            bytes += pieces[random() % pieceCount];
        Choices choices;
        for (int i = 0; i < 80; ++i)
            choices.push_back(int(random() % 3));
        expectSameScan(QString::fromUtf8(bytes), choices);
        if (HasFailure())
            break;
    }
}

TEST(PhpScanner, LongRunsStayLinear)
{
    // A long identifier full of 't' and a long run of backslashes before
    // quotes must not make the significant scan look at characters again and
    // again; this finishes at once when it does not.
    const QString text = QStringLiteral("<?php ") + QString(2000000, QLatin1Char('t'))
        + QStringLiteral(" '") + QString(1000000, QLatin1Char('\\')) + QStringLiteral("' tr");
    PhpScanner scanner(text, QStringLiteral("t.php"));
    EXPECT_EQ(PhpToken::KeywordTr, scanner.nextSignificantToken(false));
    EXPECT_EQ(PhpToken::EndOfInput, scanner.nextSignificantToken(false));

    // On a '#' line each of these quotes finds no closing one; the search
    // must not start again at each. Nor may the labels of heredocs that
    // never close be compared again and again.
    QString hashLine = QStringLiteral("<?php #");
    for (int i = 0; i < 300000; ++i)
        hashLine += QStringLiteral("\\'\\\"<<<");
    hashLine += QStringLiteral("\ntr");
    for (int scan = 0; scan < 2; ++scan) {
        PhpScanner hashScanner(hashLine, QStringLiteral("t.php"));
        PhpToken token;
        do {
            token = scan == 0 ? hashScanner.nextToken() : hashScanner.nextSignificantToken(false);
        } while (token != PhpToken::KeywordTr && token != PhpToken::EndOfInput);
        EXPECT_EQ(PhpToken::KeywordTr, token);
    }
}
