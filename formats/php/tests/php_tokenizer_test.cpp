// SPDX-License-Identifier: Apache-2.0
// The calls the PHP loader extracts, compared with those PHP's own tokenizer
// finds (tokenizer_calls.php run by php): over the example shop and over
// generated files that mix heredocs, nowdocs, '#' lines, comments and quotes
// with ordinary code they must be the same; over a file of the cases where
// the loader's rules decide otherwise, the differences are listed.
#include "formats/php/tests/tokenizer_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

QString differenceText(const QList<Difference> &differences, const QString &root)
{
    QString text;
    for (const Difference &difference : differences) {
        CallRecord call = difference.call;
        call.fileName = QDir(root).relativeFilePath(call.fileName);
        text += QLatin1String(differenceKindName(difference.kind)) + QLatin1Char(' ')
            + call.describe()
            + (call.flags.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(call.flags))
            + QLatin1Char('\n');
    }
    return text;
}

// Differences between the two sides over every *.php file below root, as
// one line each; *callCount is the number of calls the reference found.
QString differencesBelow(const QString &root, qsizetype *callCount = nullptr)
{
    QStringList files;
    QDirIterator it(root, { QStringLiteral("*.php") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    ReferenceListing reference;
    QString error;
    if (!listReferenceCalls(files, &reference, &error))
        return error;
    QList<CallRecord> extracted;
    for (const QString &fileName : files) {
        QByteArray warnings;
        extracted += extractedCalls(fileName, &warnings);
    }
    if (callCount)
        *callCount = reference.calls.size();
    return differenceText(compareCalls(reference, extracted), root);
}

// Random PHP that PHP lexes without complaint, made of the constructs the
// loader must lex as PHP does.
class PhpGenerator {
public:
    explicit PhpGenerator(unsigned seed)
        : m_random(seed)
    {
    }

    QByteArray file()
    {
        QByteArray php = "<?php\n";
        if (pick(3) == 0)
            php += "class Widget" + QByteArray::number(pick(9)) + " extends Base\n{\n";
        const int statements = 10 + pick(30);
        for (int i = 0; i < statements; ++i)
            php += statement();
        return php;
    }

private:
    int pick(int count) { return int(m_random() % unsigned(count)); }
    const char *oneOf(std::initializer_list<const char *> choices)
    {
        return choices.begin()[pick(int(choices.size()))];
    }

    QByteArray words()
    {
        QByteArray text = oneOf({ "Save", "Open file", "It is", "Bob", "a", "Total: %1" });
        for (int i = pick(3); i > 0; --i)
            text += ' ' + QByteArray(oneOf({ "more", "files", "now", "x", "%n" }));
        return text;
    }

    // Text that a '#' or '//' comment, a heredoc body or HTML may hold: quotes
    // of both kinds, closed or not, and the starts of other constructs.
    QByteArray noise()
    {
        QByteArray text;
        for (int i = 1 + pick(4); i > 0; --i) {
            text += oneOf({ "it's", "Bob's dog's", " \"quoted\" ", " 'single' ", " say \"hi",
                " a \\' b", " \\\" ", " <<< ", " // ", " $x ", " (", ") ", " ; ", " } ", "{",
                " \\\\ ", "#" });
        }
        return text;
    }

    QByteArray singleQuoted()
    {
        return "'" + words() + oneOf({ "", "\\'s", " \"q\"", " C:\\dir", " \\\\", " $5" }) + "'";
    }

    QByteArray doubleQuoted()
    {
        return "\"" + words()
            + oneOf({ "", " \\\"q\\\"", " it's", " \\x41\\101", " \\n\\t", " \\$5", " \\\\",
                " Caf\\xC3\\xA9", " \\303\\251t", " \\u{e9}", " \\u{1F600}", " \\u{0000041}",
                " \\e[1m", " \\u263A", " caf\xC3\xA9" })
            + "\"";
    }

    // A heredoc or nowdoc whose closing label is indented as deep as the
    // lines of its body at least, followed by what may end an argument.
    QByteArray heredoc()
    {
        const QByteArray label = oneOf({ "EOT", "TXT", "_L1", "HTML" });
        const bool nowdoc = pick(2) == 0;
        const QByteArray indentation = oneOf({ "", "  ", "    ", "\t" });
        QByteArray text = "<<<" + QByteArray(oneOf({ "", " " }))
            + (nowdoc              ? "'" + label + "'"
                    : pick(2) == 0 ? "\"" + label + "\""
                                   : label)
            + "\n";
        for (int lines = pick(4); lines > 0; --lines) {
            if (pick(5) == 0) {
                text += "\n"; // an empty line needs no indentation
                continue;
            }
            text += indentation + QByteArray(oneOf({ "", " ", "  " })) + words();
            if (nowdoc)
                text += oneOf({ "", " $x", " \\n", " \\", " {$a}" });
            else
                text += oneOf({ "", " \\$5", " \\x41", " \\\\", " \\\"", " \\u{263A}",
                    " \\xE2\\x98\\xBA", " \\e" });
            text += noiseWithoutDollar() + "\n";
        }
        return text + indentation + label;
    }

    QByteArray noiseWithoutDollar()
    {
        QByteArray text = noise();
        text.replace("$", "\\$");
        return text;
    }

    QByteArray literal()
    {
        switch (pick(4)) {
        case 0:
            return singleQuoted();
        case 1:
            return doubleQuoted();
        default:
            return heredoc();
        }
    }

    // White space, or a comment that the argument list passes over.
    QByteArray gap()
    {
        switch (pick(6)) {
        case 0:
            return " /* " + noise().replace("*/", "") + " */ ";
        case 1:
            return " // " + noise().replace("?>", "") + "\n";
        case 2:
            return "\n    ";
        default:
            return pick(2) ? " " : "";
        }
    }

    // A heredoc's closing label must not be followed by a label character,
    // so the separators after an argument begin with another one.
    QByteArray argument()
    {
        QByteArray text = literal();
        if (pick(4) == 0)
            text += gap() + "." + gap() + literal();
        return text;
    }

    QByteArray call()
    {
        QByteArray text = oneOf({ "tr", "$this->tr", "self::translate", "translate", "\\tr" });
        text += oneOf({ "(", " (" });
        const bool translate = text.endsWith("translate(") || text.endsWith("translate (");
        if (translate)
            text += gap() + argument() + gap() + ",";
        text += gap() + argument() + gap();
        switch (pick(4)) {
        case 0:
            text += ", " + argument() + gap() + count();
            break;
        case 1:
            text += ", " + QByteArray(oneOf({ "null", "NULL", "$c" })) + gap() + count();
            break;
        default:
            break;
        }
        return text + ")";
    }

    // Nothing, a trailing comma, or a count after the comment: any
    // expression, with calls, strings and brackets in it.
    QByteArray count()
    {
        switch (pick(3)) {
        case 0:
            return QByteArray();
        case 1:
            return pick(2) ? "," + gap() : QByteArray();
        default:
            return "," + gap()
                + oneOf({ "$n", "3", "count($items)", "$this->cart->size()", "$a[1] + 2",
                    "f(')', \"(\", [1, 2])", "[1, 2][$i]", "tr('nested')",
                    "match ($x) { 1 => 2, default => 3 }", "-1", "$n /* many */" })
                + gap() + (pick(4) == 0 ? ", $more" : "");
        }
    }

    QByteArray statement()
    {
        switch (pick(12)) {
        case 0:
            return "# " + noise() + "\n";
        case 1:
            return "// " + noise().replace("?>", "") + "\n";
        case 2:
            return "/* " + noise().replace("*/", "") + "\n   " + noise().replace("*/", "")
                + " */\n";
        case 3:
            return "$s = " + literal() + ";\n";
        case 4:
            return "?>\n<p>" + noise().replace("<", "") + " tr('html')</p>\n<?php\n";
        case 5:
            return "$a = $b << 2; $c = [1 => " + literal() + "];\n";
        case 6:
            return "echo " + call() + " . " + call() + ";\n";
        case 7:
            return "$d = \"Hi $name\" . " + call() + ";\n";
        default:
            return "echo " + call() + ";\n";
        }
    }

    std::mt19937 m_random;
};

} // namespace

TEST(PhpTokenizer, ExampleShopAgrees)
{
    qsizetype calls = 0;
    EXPECT_EQ("", differencesBelow(QStringLiteral(PHRASE_EXAMPLE_SHOP), &calls).toStdString());
    EXPECT_GT(calls, 10);
}

TEST(PhpTokenizer, GeneratedFilesAgree)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    PhpGenerator generator(20261224);
    for (int i = 0; i < 150; ++i) {
        QFile file(directory.filePath(QStringLiteral("f%1.php").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(generator.file());
    }
    qsizetype calls = 0;
    EXPECT_EQ("", differencesBelow(directory.path(), &calls).toStdString());
    EXPECT_GT(calls, 1000);
}

// Where the loader's rules decide otherwise than PHP: a "?>" in a '//'
// comment ends neither the comment nor PHP, a '#' does not begin a comment,
// bytes that are not valid UTF-8 become U+FFFD, every unescaped '$' in a
// double-quoted literal counts as a variable, and literals are not looked
// into for interpolated code. Escapes give PHP's bytes (lines 4, 5 and 9
// agree).
TEST(PhpTokenizer, DeliberateDifferences)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QFile file(directory.filePath(QStringLiteral("d.php")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?php\n"
               "# tr('commented out');\n"
               "// PHP ends this comment here ?> <?php tr('after the close tag');\n"
               "tr(\"\\e[1m\");\n"
               "tr(\"\\u{263A}\");\n"
               "tr(\"\\xE9t\\351\");\n"
               "tr(\"Cost $5\");\n"
               "echo \"{$this->tr('inside a string')}\";\n"
               "tr(\"Caf\\xC3\\xA9 list\"); tr(\"Caf\\303\\251\"); tr(\"Caf\\u{e9} menu\");\n"
               "tr('agreed');\n");
    file.close();
    EXPECT_EQ("loader-only ('#' comment line) d.php:2||commented out|\n"
              "php-only (close tag in comment) d.php:3||after the close tag|\n"
              "php-only (flagged) d.php:6||\xEF\xBF\xBDt\xEF\xBF\xBD| [utf8]\n"
              "loader-only (text of a flagged call) d.php:6||\xEF\xBF\xBDt\xEF\xBF\xBD|\n"
              "php-only (flagged) d.php:7||Cost $5| [dollar]\n"
              "php-only (flagged) d.php:8||inside a string| [interp]\n",
        differencesBelow(directory.path()).toStdString());
}
