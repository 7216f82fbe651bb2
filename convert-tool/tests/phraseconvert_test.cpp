// SPDX-License-Identifier: Apache-2.0
// phraseconvert as users run it: conversions there and back give back the
// bytes our writers wrote, the usage text and statuses, and bad input.
#include "tests/support/program_tree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs the program on files in a test tree and checks its exit status, its output and the files it
// leaves. One test chains conversions, each reading what the one before wrote, and compares the
// end of the chain with its start byte for byte. The others feed small PO texts written on the
// spot and compare the whole standard output or the start of the error text.
class Phraseconvert : public ProgramTreeTest {
protected:
    Phraseconvert()
        : ProgramTreeTest("PHRASECONVERT")
    {
    }
};

// A file that cannot be opened gives an empty array, so the caller has to check for that before
// using the bytes.
QByteArray exampleFile(const char *relative)
{
    QFile file(QString::fromLocal8Bit(qgetenv("PHRASE_EXAMPLES")) + QStringLiteral("/shop/")
        + QLatin1String(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(Phraseconvert, ThereAndBackGivesTheSameBytes)
{
    const QByteArray ts = exampleFile("translations/shop_de.ts");
    ASSERT_FALSE(ts.isEmpty());
    writeFile(QStringLiteral("translations/de.ts"), ts);
    for (const char *folder : { "po", "back" })
        ASSERT_TRUE(QDir().mkpath(path(QLatin1String(folder))));
    // TS -> PO in another folder -> TS.
    ASSERT_EQ(run({ "translations/de.ts", "po/de.po" }).status, 0);
    ASSERT_EQ(run({ "po/de.po", "back/de.ts" }).status, 0);
    // Written into translations/, where the original lies, so that relative location names start
    // from the same folder in both files.
    ASSERT_EQ(run({ "back/de.ts", "translations/again.ts" }).status, 0);
    EXPECT_EQ(readFile(QStringLiteral("translations/again.ts")).toStdString(), ts.toStdString());
    // PO -> TS -> PO.
    const QByteArray po = readFile(QStringLiteral("po/de.po"));
    // Seen from po/, the page lies one folder up and then in pages/, which shows the name was
    // written relative to the output file.
    EXPECT_TRUE(po.contains("#: ../pages/CartPage.php:22")) << po.toStdString();
    // The extension .ts11 would choose the format by itself; -of here and -if in the next run
    // override it, so both ends use ts.
    ASSERT_EQ(run({ "po/de.po", "po/de.ts11", "-of", "ts" }).status, 0);
    ASSERT_EQ(run({ "-if", "ts", "po/de.ts11", "po/again.po" }).status, 0);
    EXPECT_EQ(readFile(QStringLiteral("po/again.po")).toStdString(), po.toStdString());
    // A template has no translations and no language.
    ASSERT_EQ(run({ "translations/de.ts", "shop.pot" }).status, 0);
    const QByteArray pot = readFile(QStringLiteral("shop.pot"));
    // The newline and quote before Language tie the match to the start of a header line, so the
    // word inside a message would not count.
    EXPECT_FALSE(pot.contains("\n\"Language: ")) << pot.toStdString();
    EXPECT_FALSE(pot.contains("Warenkorb")) << pot.toStdString();
}

TEST_F(Phraseconvert, StandardStreamsAndOptions)
{
    // The obsolete entry (#~) and the language de give both options something to change: old must
    // vanish and de become fr.
    writeFile(QStringLiteral("de.po"),
        "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n#~ msgid \"old\"\n#~ msgstr \"alt\"\n\n"
        "msgid \"a\"\nmsgstr \"b\"\n");
    const RunResult result = run({ "-no-obsolete", "-target-language", "fr", "de.po", "-" });
    EXPECT_EQ(result.status, 0) << result.errorText;
    EXPECT_EQ(result.outputText,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.0\" "
        "language=\"fr\">\n<context>\n    <name></name>\n    <message>\n        "
        "<source>a</source>\n        <translation>b</translation>\n    </message>\n"
        "</context>\n</TS>\n");
}

TEST_F(Phraseconvert, UsageAndFailures)
{
    const struct {
        QStringList arguments;
        int status;
        const char *errorStart;
    } rows[] = {
        { { "-help" }, 0, "Usage:\n    phraseconvert [options] input-file output-file\n" },
        { {}, 1, "Usage:\n" },
        { { "a.ts" }, 1, "Usage:\n" },
        { { "a.ts", "b.po", "c.po" }, 1, "Usage:\n" },
        { { "-if" }, 1, "Usage:\n" },
        { { "-bogus", "a.ts", "b.po" }, 1, "Usage:\n" },
        { { "bad.po", "out.ts" }, 1, "phraseconvert error: Unterminated string at bad.po:1\n" },
        { { "missing.po", "out.ts" }, 1, "phraseconvert error: Cannot open missing.po" },
        { { "bad.po", "out.php" }, 1, "phraseconvert error: " },
    };
    writeFile(QStringLiteral("bad.po"), "msgid \"a\n");
    for (const auto &row : rows) {
        const RunResult result = run(row.arguments);
        EXPECT_EQ(result.status, row.status) << row.arguments.join(u' ').toStdString();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; the system's own wording after the prefix stays open.
        EXPECT_EQ(result.errorText.rfind(row.errorStart, 0), 0u)
            << row.arguments.join(u' ').toStdString() << "\n"
            << result.errorText;
    }
    // The runs that name out.ts fail while loading, before any save, so they must leave no output
    // file behind.
    EXPECT_EQ(readFile(QStringLiteral("out.ts")), "<missing>");
}

} // namespace
