// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of the phrasegrab program: exit status, standard error
// word for word, and the TS files it leaves behind (read back through the
// TS reader and compared as catalogue dumps).
#include "catalog/message_catalog.h"
#include "tests/support/catalog_dump.h"
#include "tests/support/program_tree.h"
#include "tests/support/qt_printers.h"

#include "phrase_version.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char cartPhp[] = "<?php\n"
                       "class Cart {\n"
                       "    function render() {\n"
                       "        echo tr(\"Total: %1\");\n"
                       "        echo tr(\"Remove items\");\n"
                       "        //: shown on the last page\n"
                       "        echo translate(\"Shop\", \"Checkout\");\n"
                       "    }\n"
                       "}\n";

// Start of the TS fixtures, and also the exact start of a TS file that the program writes, as the
// byte comparison of a new file shows.
const char tsHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n";

// Tests put files into a tree, run the program with names relative to it, and then look at the
// exit status, the two output streams and the files left behind.
class Phrasegrab : public ProgramTreeTest {
protected:
    Phrasegrab()
        : ProgramTreeTest("PHRASEGRAB")
    {
    }

    // The TS file read back: attributes on the first line, then the messages.
    QString dumpTs(const QString &relative)
    {
        // A file that cannot be read yields the reader's message instead of a dump. The comparison
        // in the test then fails and shows the reason.
        MessageCatalog catalog;
        CatalogIoOptions options;
        if (!catalog.load(path(relative), options, QStringLiteral("auto")))
            return QStringLiteral("load failed: ") + options.diagnosticText();
        return dumpAttributes(catalog) + QLatin1Char('\n') + dumpMessages(catalog);
    }

    // Gives a run three messages: two in the context Cart and one in Shop.
    void writeCartSources() { writeFile(QStringLiteral("src/cart.php"), cartPhp); }
};

// Goes to standard error both when help is asked for, with status 0, and when the arguments are
// insufficient, with status 1. Compared word for word, so a change to the usage text of the
// program has to be made here as well.
const std::string usageText = "Usage:\n"
                              "    phrasegrab [options] [source-path] -ts ts-files\n"
                              "\n"
                              "Options:\n"
                              "    -help  Display this information and exit.\n"
                              "    -no-obsolete\n"
                              "           Drop all obsolete strings.\n"
                              "    -silent\n"
                              "           Do not explain what is being done.\n"
                              "    -no-sort\n"
                              "           Do not sort contexts in .ts files.\n"
                              "    -locations {absolute|relative|none}\n"
                              "           Specify/override how source code references are saved in "
                              "ts files.\n"
                              "           Default is absolute.\n"
                              "    -disable-heuristic {sametext|similartext|number}\n"
                              "           Disable the named merge heuristic. Can be specified "
                              "multiple times.\n"
                              "    -source-language <language>[_<region>]\n"
                              "           Specify/override the language of the source strings. "
                              "Defaults to\n"
                              "           POSIX if not specified and the file does not name it "
                              "yet.\n"
                              "    -target-language <language>[_<region>]\n"
                              "           Specify/override the language of the translation.\n"
                              "           The target language is guessed from the file name if "
                              "this option\n"
                              "           is not specified and the file contents name no language "
                              "yet.\n"
                              "\n";

// Standard output has no field, because these runs must leave it empty.
struct CommandLineRow {
    QStringList arguments;
    std::string expectedError;
    int expectedStatus;
};

TEST_F(Phrasegrab, CommandLineErrorsAndHelp)
{
    // other is a second existing directory and plain.php an existing file. With them the rows
    // reach the errors for a second source and for a source that is no directory, and not the one
    // for a missing path.
    writeCartSources();
    writeFile(QStringLiteral("other/x.php"), "<?php\n");
    writeFile(QStringLiteral("plain.php"), "<?php\n");
    // Arguments take effect from left to right. "-h" before "-bogus" prints the help and ends with
    // 0, while "-bogus" before "-help" is an error. In the same way "src" is already announced as
    // being scanned when "other" is refused. Heuristic names are case-sensitive, and -jobs refuses
    // 0, negative numbers, words and 4097.
    const CommandLineRow rows[] = {
        { {}, usageText, 1 },
        { { "-help" }, usageText, 0 },
        { { "--help" }, usageText, 0 },
        { { "-silent", "src", "-h", "-bogus" }, usageText, 0 },
        { { "-bogus", "-help" }, "Unrecognized option '-bogus'\n", 1 },
        { { "-ts" }, usageText, 1 },
        { { "-target-language" }, "The option -target-language requires a parameter.\n", 1 },
        { { "-source-language" }, "The option -source-language requires a parameter.\n", 1 },
        { { "-disable-heuristic" }, "The option -disable-heuristic requires a parameter.\n", 1 },
        { { "-disable-heuristic", "SameText" },
            "Invalid heuristic name passed to -disable-heuristic.\n", 1 },
        { { "-locations" }, "The option -locations requires a parameter.\n", 1 },
        { { "-locations", "full" }, "Invalid parameter passed to -locations.\n", 1 },
        { { "-jobs" }, "The option -jobs requires a parameter.\n", 1 },
        { { "-jobs", "0" }, "Invalid parameter passed to -jobs.\n", 1 },
        { { "-jobs", "two" }, "Invalid parameter passed to -jobs.\n", 1 },
        { { "-jobs", "4097" }, "Invalid parameter passed to -jobs.\n", 1 },
        { { "-jobs", "-1" }, "Invalid parameter passed to -jobs.\n", 1 },
        { { "-jobs", "1", "-silent", "src" }, "", 0 },
        { { "-ts", "notes.txt" },
            "phrasegrab error: File 'notes.txt' has no recognized extension\n\n", 1 },
        { { "-ts", "src" }, "phrasegrab error: File 'src' has no recognized extension\n\n", 1 },
        { { "src", "other" },
            "Scanning directory 'src'...\nphrasegrab error: Only one source can be specified\n\n",
            1 },
        { { "missing" }, "phrasegrab error: 'missing' does not exists\n\n", 1 },
        { { "-" }, "phrasegrab error: '-' does not exists\n\n", 1 },
        { { "plain.php" }, "phrasegrab error: 'plain.php' is not a directory\n\n", 1 },
        // A parameter is taken whatever it looks like, so this is no TS mode.
        { { "-target-language", "-ts", "de.ts" }, "phrasegrab error: 'de.ts' does not exists\n\n",
            1 },
        // Scanned and extracted, but nothing to update.
        { { "-silent", "src" }, "", 0 },
        { { "src" }, "Scanning directory 'src'...\n", 0 },
    };
    // The arguments are streamed into each failure, because the rows share these three checks.
    for (const CommandLineRow &row : rows) {
        const RunResult result = run(row.arguments);
        EXPECT_EQ(result.errorText, row.expectedError) << qPrintable(row.arguments.join(' '));
        EXPECT_EQ(result.status, row.expectedStatus) << qPrintable(row.arguments.join(' '));
        EXPECT_TRUE(result.outputText.empty()) << qPrintable(row.arguments.join(' '));
    }
    // One row passes de.ts right after "-target-language -ts". There "-ts" was used up as the
    // language, so de.ts counted as a source path and must not have been created.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("de.ts"))));
}

// -version prints on standard output and ends the run like -help; an error
// met before it still decides.
TEST_F(Phrasegrab, VersionOption)
{
    writeCartSources();
    // Built from the version macro, so a new version number needs no change here.
    const std::string version = std::string("phrasegrab ") + PHRASE_VERSION + "\n";
    // The options before -version still count: "-bogus" in front of it gives the error and no
    // version, and "-help" in front of it gives the usage text. What follows is not looked at, so
    // "-bogus" behind it does no harm.
    const struct {
        QStringList arguments;
        int status;
        std::string errorText;
        std::string outputText;
    } rows[] = {
        { { "-version" }, 0, "", version },
        { { "--version", "-bogus" }, 0, "", version },
        { { "-silent", "src", "-version", "-ts", "de.ts" }, 0, "", version },
        { { "-bogus", "--version" }, 1, "Unrecognized option '-bogus'\n", "" },
        { { "-help", "-version" }, 0, usageText, "" },
    };
    for (const auto &row : rows) {
        const RunResult result = run(row.arguments);
        EXPECT_EQ(result.status, row.status) << qPrintable(row.arguments.join(' '));
        EXPECT_EQ(result.errorText, row.errorText) << qPrintable(row.arguments.join(' '));
        EXPECT_EQ(result.outputText, row.outputText) << qPrintable(row.arguments.join(' '));
    }
    // The row that names de.ts after -version must have ended before any update.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("de.ts"))));
}

// -exclude leaves vendor code out whether it comes before or after the source
// path; its errors are those of the other parameter options.
TEST_F(Phrasegrab, ExcludeLeavesCodeOut)
{
    writeCartSources();
    // The class lies two levels below src, so leaving out vendor has to cover the folders inside
    // it.
    writeFile(QStringLiteral("src/vendor/lib/Widget.php"),
        "<?php\nclass Widget { function f() { return tr(\"Vendor text\"); } }\n");
    // The pattern is given once before the source path and once after it, with and without a slash
    // at the end. all.ts is the control run: it shows that the vendor text is found when nothing
    // is excluded.
    const QStringList arguments[] = {
        { "-silent", "-exclude", "vendor", "src", "-ts", "before.ts" },
        { "-silent", "src", "-exclude", "vendor/", "-ts", "after.ts" },
        { "-silent", "src", "-ts", "all.ts" },
    };
    for (const QStringList &row : arguments) {
        const RunResult result = run(row);
        EXPECT_EQ(result.status, 0) << qPrintable(row.join(' '));
        EXPECT_EQ(result.errorText, "") << qPrintable(row.join(' '));
    }
    // Byte equality proves that neither the place of the option nor the slash matters.
    EXPECT_EQ(readFile(QStringLiteral("before.ts")), readFile(QStringLiteral("after.ts")));
    EXPECT_FALSE(readFile(QStringLiteral("before.ts")).contains("Vendor text"));
    // Guards against an exclusion that drops the whole tree, which would satisfy the check before
    // it.
    EXPECT_TRUE(readFile(QStringLiteral("before.ts")).contains("Checkout"));
    EXPECT_TRUE(readFile(QStringLiteral("all.ts")).contains("Vendor text"));

    // In the first row src comes before the faulty option, so the scan has been announced already.
    // In the second the pattern, with its bracket left open, is refused before src is reached, and
    // no such line appears.
    const CommandLineRow errors[] = {
        { { "src", "-exclude" },
            "Scanning directory 'src'...\n"
            "The option -exclude requires a parameter.\n",
            1 },
        { { "-exclude", "[vendor", "src", "-ts", "de.ts" },
            "Invalid pattern '[vendor' passed to -exclude.\n", 1 },
    };
    for (const CommandLineRow &row : errors) {
        const RunResult result = run(row.arguments);
        EXPECT_EQ(result.errorText, row.expectedError) << qPrintable(row.arguments.join(' '));
        EXPECT_EQ(result.status, row.expectedStatus) << qPrintable(row.arguments.join(' '));
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("de.ts"))));
}

TEST_F(Phrasegrab, NewFileGetsEveryMessage)
{
    writeCartSources();
    // Nothing else in this test creates the folder before the run. A TS file in a subfolder also
    // makes the locations start with "../src/", which shows that they are relative to the TS file
    // and not to the working directory.
    QDir().mkpath(path(QStringLiteral("ts")));
    const RunResult result
        = run({ "src", "-target-language", "de", "-source-language", "en", "-ts", "ts/de.ts" });
    EXPECT_EQ(result.errorText,
        "Scanning directory 'src'...\n"
        "Updating 'ts/de.ts'...\n\n"
        "    Found 3 source text(s) (3 new and 0 already existing)\n\n");
    EXPECT_EQ(result.status, 0);
    // Compares the bytes and not a dump, so that indentation, the order of elements and the empty
    // unfinished translation are fixed too. The line numbers are absolute, as is the default, and
    // the "//:" comment arrives as extracomment.
    EXPECT_EQ(readFile(QStringLiteral("ts/de.ts")),
        QByteArray(tsHead)
            + "<TS version=\"2.0\" language=\"de\" sourcelanguage=\"en\">\n"
              "<context>\n"
              "    <name>Cart</name>\n"
              "    <message>\n"
              "        <location filename=\"../src/cart.php\" line=\"4\"/>\n"
              "        <source>Total: %1</source>\n"
              "        <translation type=\"unfinished\"></translation>\n"
              "    </message>\n"
              "    <message>\n"
              "        <location filename=\"../src/cart.php\" line=\"5\"/>\n"
              "        <source>Remove items</source>\n"
              "        <translation type=\"unfinished\"></translation>\n"
              "    </message>\n"
              "</context>\n"
              "<context>\n"
              "    <name>Shop</name>\n"
              "    <message>\n"
              "        <location filename=\"../src/cart.php\" line=\"7\"/>\n"
              "        <source>Checkout</source>\n"
              "        <extracomment>shown on the last page</extracomment>\n"
              "        <translation type=\"unfinished\"></translation>\n"
              "    </message>\n"
              "</context>\n"
              "</TS>\n");

    // Without -target-language the language comes from the file name.
    EXPECT_EQ(run({ "-silent", "src", "-ts", "fr.ts" }).status, 0);
    EXPECT_TRUE(dumpTs(QStringLiteral("fr.ts")).startsWith(QStringLiteral("target=fr source= ")))
        << qPrintable(dumpTs(QStringLiteral("fr.ts")));
}

TEST_F(Phrasegrab, ExistingFileKeepsTranslationsAndMarksObsolete)
{
    writeCartSources();
    writeFile(QStringLiteral("de.ts"),
        QByteArray(tsHead)
            + "<TS version=\"2.0\" language=\"de\">\n"
              "<extra-project>shop</extra-project>\n"
              "<context>\n"
              "    <name>Cart</name>\n"
              "    <message>\n"
              "        <location filename=\"src/cart.php\" line=\"3\"/>\n"
              "        <source>Total: %1</source>\n"
              "        <translation>Summe: %1</translation>\n"
              "    </message>\n"
              "    <message>\n"
              "        <location filename=\"src/cart.php\" line=\"5\"/>\n"
              "        <source>Remove item</source>\n"
              "        <translation>Artikel entfernen</translation>\n"
              "    </message>\n"
              "    <message>\n"
              "        <location filename=\"src/cart.php\" line=\"9\"/>\n"
              "        <source>Empty cart</source>\n"
              "        <translation>Warenkorb leeren</translation>\n"
              "    </message>\n"
              "</context>\n"
              "<context>\n"
              "    <name>Shop</name>\n"
              "    <message numerus=\"yes\">\n"
              "        <source>Checkout</source>\n"
              "        <translation type=\"obsolete\"><numerusform>Zur Kasse</numerusform>"
              "</translation>\n"
              "    </message>\n"
              "</context>\n"
              "</TS>\n");
    const RunResult result = run({ "src", "-target-language", "fr", "-ts", "de.ts" });
    // "Checkout" counts as new although the file held it as obsolete, so only "Total: %1" already
    // existed. "Remove item" handed its translation to "Remove items" and is not kept, which
    // leaves "Empty cart" as the one obsolete entry. The file's language wins over the option.
    EXPECT_EQ(result.errorText,
        "Scanning directory 'src'...\n"
        "phrasegrab warning: Specified target language 'fr' disagrees with existing file's "
        "language 'de'. Ignoring.\n"
        "Updating 'de.ts'...\n\n"
        "    Found 3 source text(s) (2 new and 1 already existing)\n"
        "    Kept 1 obsolete entries\n"
        "    Similar-text heuristic provided 1 translation(s)\n\n");
    EXPECT_EQ(result.status, 0);
    // The revived plural message is no longer plural; extras of the file stay.
    EXPECT_EQ(dumpTs(QStringLiteral("de.ts")),
        "target=de source= codec=ISO-8859-1 locations=2 extras={project=shop}\n"
        "Cart|Total: %1||finished|[Summe: %1]|src/cart.php:4\n"
        "Cart|Remove items||unfinished|[Artikel entfernen]|src/cart.php:5 old=Remove item\n"
        "Cart|Empty cart||obsolete|[Warenkorb leeren]|\n"
        "Shop|Checkout||unfinished|[Zur Kasse]|src/cart.php:7 "
        "extracomment=shown on the last page\n");

    // Run again with -no-obsolete: the obsolete message goes, nothing new is reported.
    const RunResult again
        = run({ "src", "-no-obsolete", "-target-language", "de", "-ts", "de.ts" });
    // After the first run all three texts are live messages of the file, so none is new. No
    // heuristic has anything left to fill either.
    EXPECT_EQ(again.errorText,
        "Scanning directory 'src'...\n"
        "Updating 'de.ts'...\n\n"
        "    Found 3 source text(s) (0 new and 3 already existing)\n\n");
    EXPECT_FALSE(dumpTs(QStringLiteral("de.ts")).contains(QStringLiteral("Empty cart")));
}

TEST_F(Phrasegrab, FileBesideTheSourcesKeepsChangedTexts)
{
    // The locations of ts/de.ts start with "../src/"; they must still name the
    // scanned files, or the changed text would lose its translation.
    writeCartSources();
    writeFile(QStringLiteral("ts/de.ts"),
        QByteArray(tsHead)
            + "<TS version=\"2.0\" language=\"de\">\n<context>\n    <name>Cart</name>\n"
              "    <message>\n"
              "        <location filename=\"../src/./cart.php\" line=\"+5\"/>\n"
              "        <source>Remove item</source>\n"
              "        <translation>Artikel entfernen</translation>\n"
              "    </message>\n</context>\n</TS>\n");
    EXPECT_EQ(run({ "-silent", "src", "-ts", "ts/de.ts" }).status, 0);
    // The file keeps its relative line style, shown as locations=1, and its paths come back
    // without the "./". The translation of the changed text is carried over as unfinished, with
    // the old text noted.
    EXPECT_EQ(dumpTs(QStringLiteral("ts/de.ts")),
        "target=de source= codec=ISO-8859-1 locations=1 extras={}\n"
        "Cart|Total: %1||unfinished|[]|../src/cart.php:4\n"
        "Cart|Remove items||unfinished|[Artikel entfernen]|../src/cart.php:5 old=Remove item\n"
        "Shop|Checkout||unfinished|[]|../src/cart.php:7 extracomment=shown on the last page\n");
}

// Without a source path every message would become obsolete: the file is
// left as it is.
TEST_F(Phrasegrab, WithoutSourcesAFileWithMessagesIsLeftAlone)
{
    writeFile(QStringLiteral("de.ts"),
        QByteArray(tsHead)
            + "<TS version=\"2.0\" language=\"de\">\n<context>\n    <name>A</name>\n"
              "    <message>\n        <location filename=\"a.php\" line=\"3\"/>\n"
              "        <source>Hi</source>\n        <translation>Hallo</translation>\n"
              "    </message>\n</context>\n</TS>\n");
    // The bytes are kept to prove that the refused run wrote nothing, not even the same messages
    // in another layout.
    const QByteArray before = readFile(QStringLiteral("de.ts"));
    const RunResult result = run({ "-ts", "de.ts" });
    EXPECT_EQ(result.errorText,
        "phrasegrab error: 'de.ts' was left as it is: no source path was given, so every "
        "message in it would become obsolete.\n\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readFile(QStringLiteral("de.ts")), before);
}

TEST_F(Phrasegrab, ChangedPluralFlagReopensTheTranslation)
{
    // This call passes no count, so the message is not plural, while the file holds it as plural
    // with two finished forms. It also stands outside a class, which gives it the empty context.
    writeFile(QStringLiteral("a.php"), "<?php echo tr(\"%n file(s)\");\n");
    writeFile(QStringLiteral("de.ts"),
        QByteArray(tsHead)
            + "<TS version=\"2.0\" language=\"de\">\n<context>\n"
              "    <name></name>\n"
              "    <message numerus=\"yes\">\n"
              "        <location filename=\"a.php\" line=\"1\"/>\n"
              "        <source>%n file(s)</source>\n"
              "        <translation><numerusform>%n Datei</numerusform>"
              "<numerusform>%n Dateien</numerusform></translation>\n"
              "    </message>\n</context>\n</TS>\n");
    EXPECT_EQ(run({ "-silent", ".", "-ts", "de.ts" }).status, 0);
    // The first form is the one that survives. The state falls back to unfinished, because a
    // translation made for a plural may not fit the plain text.
    EXPECT_EQ(dumpTs(QStringLiteral("de.ts")),
        "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
        "|%n file(s)||unfinished|[%n Datei]|a.php:1\n");
}

TEST_F(Phrasegrab, LocationStyles)
{
    writeCartSources();
    // Has a translated message but no location, so the run can tell a file that is written without
    // locations from one that is new.
    const QByteArray withoutLocations = QByteArray(tsHead)
        + "<TS version=\"2.0\" language=\"de\">\n<context>\n    <name>Cart</name>\n"
          "    <message>\n        <source>Total: %1</source>\n"
          "        <translation>Summe: %1</translation>\n    </message>\n</context>\n</TS>\n";
    struct Row {
        QStringList options;
        QByteArray firstLocation; // of a.ts; empty: none written
    };
    // The first -locations decides: "none" before "absolute" writes none, and "relative" before
    // "absolute" writes "+4". Without the option the file's own style is kept, which here means no
    // locations.
    const Row rows[] = {
        { {}, "" }, // a file read without locations stays so
        { { "-locations", "absolute" }, "<location filename=\"src/cart.php\" line=\"4\"/>" },
        { { "-locations", "relative" }, "<location filename=\"src/cart.php\" line=\"+4\"/>" },
        { { "-locations", "none", "-locations", "absolute" }, "" },
        { { "-locations", "relative", "-locations", "absolute" },
            "<location filename=\"src/cart.php\" line=\"+4\"/>" },
    };
    for (const Row &row : rows) {
        writeFile(QStringLiteral("a.ts"), withoutLocations);
        // b.ts has to be a new file in every round. It is named first, so a.ts is also seen to
        // keep its own style when another file comes before it.
        QFile::remove(path(QStringLiteral("b.ts")));
        const RunResult result = run(
            QStringList { "-silent", "src" } + row.options + QStringList { "-ts", "b.ts", "a.ts" });
        EXPECT_EQ(result.status, 0) << qPrintable(row.options.join(' '));
        const QByteArray written = readFile(QStringLiteral("a.ts"));
        // An empty expectation needs its own check, because contains() is true for an empty text
        // and would prove nothing.
        if (row.firstLocation.isEmpty())
            EXPECT_FALSE(written.contains("<location")) << qPrintable(row.options.join(' '));
        else
            EXPECT_TRUE(written.contains(row.firstLocation)) << qPrintable(row.options.join(' '));
    }
    // The file without locations does not take the locations of the next
    // file of the run away: b.ts, new, comes after a.ts and keeps them.
    writeFile(QStringLiteral("a.ts"), withoutLocations);
    // Removed once more, as the last row has just written it and a new file is needed here.
    QFile::remove(path(QStringLiteral("b.ts")));
    EXPECT_EQ(run({ "-silent", "src", "-ts", "a.ts", "b.ts" }).status, 0);
    EXPECT_FALSE(readFile(QStringLiteral("a.ts")).contains("<location"));
    EXPECT_TRUE(readFile(QStringLiteral("b.ts"))
                    .contains("<location filename=\"src/cart.php\" line=\"4\"/>"));
}

TEST_F(Phrasegrab, SortingAndHeuristicsCanBeSwitchedOff)
{
    // Zeta is met before Alpha, against the alphabet, so sorted and unsorted output differ. "Save"
    // occurs in both contexts for the same-text heuristic, and "Page 2" can be derived from "Page
    // 1".
    writeFile(QStringLiteral("a.php"),
        "<?php\ntranslate(\"Zeta\", \"Save\");\ntranslate(\"Alpha\", \"Save\");\n"
        "translate(\"Zeta\", \"Page 2\");\n");
    const QByteArray existing = QByteArray(tsHead)
        + "<TS version=\"2.0\" language=\"de\">\n<context>\n    <name>Zeta</name>\n"
          "    <message>\n        <location filename=\"a.php\" line=\"2\"/>\n"
          "        <source>Save</source>\n        <translation>Sichern</translation>\n"
          "    </message>\n"
          "    <message>\n        <source>Page 1</source>\n"
          "        <translation type=\"obsolete\">Seite 1</translation>\n    </message>\n"
          "</context>\n</TS>\n";
    writeFile(QStringLiteral("de.ts"), existing);
    RunResult result = run({ ".", "-ts", "de.ts" });
    // "Page 2" takes the obsolete "Seite 1" with a new number and Alpha takes "Sichern" from Zeta.
    // "Page 1" was obsolete before the run, so the report has no line about kept obsolete entries.
    EXPECT_EQ(result.errorText,
        "Scanning directory '.'...\n"
        "Updating 'de.ts'...\n\n"
        "    Found 3 source text(s) (2 new and 1 already existing)\n"
        "    Number heuristic provided 1 translation(s)\n"
        "    Same-text heuristic provided 1 translation(s)\n\n");
    QByteArray written = readFile(QStringLiteral("de.ts"));
    EXPECT_LT(written.indexOf("<name>Alpha</name>"), written.indexOf("<name>Zeta</name>"));

    // Both runs must start from the same file. Otherwise the second would find the translations
    // that the heuristics of the first have filled in.
    writeFile(QStringLiteral("de.ts"), existing);
    result = run({ "-no-sort", "-disable-heuristic", "sametext", "-disable-heuristic", "number",
        ".", "-ts", "de.ts" });
    EXPECT_EQ(result.errorText,
        "Scanning directory '.'...\n"
        "Updating 'de.ts'...\n\n"
        "    Found 3 source text(s) (2 new and 1 already existing)\n\n");
    written = readFile(QStringLiteral("de.ts"));
    // Without sorting, the contexts stay in the order in which they were met.
    EXPECT_GT(written.indexOf("<name>Alpha</name>"), written.indexOf("<name>Zeta</name>"));
    // Both switched-off heuristics would have had a source here: the finished "Save" and the
    // obsolete "Page 1" are still in the file, yet the two new messages are empty.
    EXPECT_EQ(dumpTs(QStringLiteral("de.ts")),
        "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
        "Zeta|Save||finished|[Sichern]|a.php:2\n"
        "Zeta|Page 2||unfinished|[]|a.php:4\n"
        "Zeta|Page 1||obsolete|[Seite 1]|\n"
        "Alpha|Save||unfinished|[]|a.php:3\n");
}

TEST_F(Phrasegrab, LanguageWarnings)
{
    writeFile(QStringLiteral("a.php"), "<?php tr(\"Hi\");\n");
    // No message and no language, so the options have nothing to disagree with.
    const QByteArray noLanguage = QByteArray(tsHead) + "<TS version=\"2.0\"></TS>\n";
    const QByteArray german
        = QByteArray(tsHead) + "<TS version=\"2.0\" language=\"de\" sourcelanguage=\"en\"></TS>\n";
    struct Row {
        QByteArray file;
        QStringList options;
        std::string expectedWarnings;
    };
    // A language that equals the file's passes without a word. "en_GB" against "en" is a
    // disagreement, so the region counts too.
    const Row rows[] = {
        { german, { "-target-language", "de", "-source-language", "en" }, "" },
        // A file that names no language takes the option's, without a word.
        { noLanguage, { "-target-language", "de" }, "" },
        { german, { "-source-language", "en_GB" },
            "phrasegrab warning: Specified source language 'en_GB' disagrees with existing file's "
            "language 'en'. Ignoring.\n" },
    };
    for (const Row &row : rows) {
        // Written afresh for each row, as the run before has updated it.
        writeFile(QStringLiteral("x.ts"), row.file);
        // -silent drops the progress lines but not the warnings, so standard error holds just what
        // the row expects.
        const RunResult result
            = run(QStringList { "-silent" } + row.options + QStringList { ".", "-ts", "x.ts" });
        EXPECT_EQ(result.errorText, row.expectedWarnings) << qPrintable(row.options.join(' '));
        EXPECT_EQ(result.status, 0);
    }
    // The file's languages are kept.
    EXPECT_TRUE(dumpTs(QStringLiteral("x.ts")).startsWith("target=de source=en "));
}

TEST_F(Phrasegrab, FailingFileAmongSeveral)
{
    writeCartSources();
    // Not well-formed to its end, and with a tag that the reader does not know. The tag comes
    // first, so that is what the reader reports.
    const QByteArray broken = QByteArray(tsHead) + "<TS version=\"2.0\">\n<context>\n<bogus/>";
    writeFile(QStringLiteral("a.ts"), broken);
    writeFile(QStringLiteral("b.phm"), "a:0:{}");
    // The reader's own text, whatever it is, is passed on unchanged.
    MessageCatalog probe;
    // The same reader is called in this process to learn its message, which contains the absolute
    // path. The expected output is then built from that text and not from a copy of its wording.
    CatalogIoOptions probeOptions;
    ASSERT_FALSE(probe.load(path(QStringLiteral("a.ts")), probeOptions, QStringLiteral("auto")));
    const QByteArray readerText = probeOptions.diagnosticText().toLocal8Bit();
    EXPECT_TRUE(readerText.contains(path(QStringLiteral("a.ts")).toLocal8Bit()))
        << readerText.data();
    EXPECT_TRUE(readerText.startsWith("Unexpected tag <bogus> at ")) << readerText.data();
    // Good and bad names are mixed on purpose. c.ts and e.ts11 are new, a.ts is broken, b.phm
    // exists but cannot be read back, d.php has a format that cannot be saved, and c.ts is named a
    // second time.
    const RunResult result
        = run({ "-silent", "src", "-ts", "c.ts", "a.ts", "b.phm", "d.php", "e.ts11", "c.ts" });
    // The errors come in the order of the names.
    EXPECT_EQ(result.errorText,
        (readerText
            + "\n"
              "No loader for format phm found\n"
              "Cannot save php files\n")
            .toStdString());
    // One bad file is enough to fail the run, yet the checks below find that the good files were
    // written.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readFile(QStringLiteral("a.ts")), broken);
    EXPECT_EQ(readFile(QStringLiteral("b.phm")), "a:0:{}");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("d.php"))));
    EXPECT_TRUE(dumpTs(QStringLiteral("c.ts")).contains(QStringLiteral("Cart|Total: %1|")));
    // The extension ts11 selects the older version of the TS format.
    EXPECT_TRUE(readFile(QStringLiteral("e.ts11")).contains("<TS version=\"1.1\">"));
}

TEST_F(Phrasegrab, NewPhmFileIsCompiled)
{
    writeFile(QStringLiteral("a.php"), "<?php tr(\"Hi\");\n");
    // The extension is recognised in capitals as well, and naming the file twice must give neither
    // an error nor a second update.
    writeFile(QStringLiteral("X.TS"), QByteArray(tsHead) + "<TS version=\"2.0\"></TS>\n");
    const RunResult result = run({ "-silent", ".", "-ts", "new.phm", "X.TS", "X.TS" });
    EXPECT_EQ(result.errorText, "");
    EXPECT_EQ(result.status, 0);
    // "Hi" has no translation yet, so the compiled file is a serialized PHP array with empty
    // contexts and messages. A new .phm file works because there is nothing to load, unlike an
    // existing one.
    EXPECT_EQ(readFile(QStringLiteral("new.phm")),
        "a:2:{s:8:\"contexts\";a:0:{}s:8:\"messages\";a:0:{}}");
    EXPECT_TRUE(dumpTs(QStringLiteral("X.TS")).contains(QStringLiteral("|Hi||unfinished|")));
}

// Several TS files are updated at once, each on a thread of its own: every
// file gets the bytes a run of its own gives it, and standard error is that
// of the single runs one after the other, in the order of the names.
TEST_F(Phrasegrab, ManyFilesGiveWhatSingleRunsGive)
{
    writeCartSources();
    // A second source of the class Cart with a number in its text gives the number heuristic
    // something to do when de.ts is updated.
    writeFile(QStringLiteral("src/more.php"),
        "<?php\nclass Cart { function g() { tr(\"Total: 7\"); } }\n");
    // bad.ts stands near the front, so its failure falls among updates that succeed, and its
    // message has to appear at that place.
    const QStringList names
        = { "a.ts", "bad.ts", "de.ts", "fr.ts11", "it.ts", "pl.ts", "ru.ts", "x.ts" };
    // Brings the TS files back to the same start before every run. de.ts holds one text with two
    // different translations and a text that differs from "Total: 7" in its number alone. The
    // others must be new each time.
    const auto prepare = [this] {
        writeFile(QStringLiteral("bad.ts"), "<TS");
        writeFile(QStringLiteral("de.ts"),
            QByteArray(tsHead)
                + "<TS version=\"2.0\" language=\"de\">\n<context>\n    <name>Cart</name>\n"
                  "    <message>\n        <location filename=\"src/cart.php\" line=\"4\"/>\n"
                  "        <source>Total: %1</source>\n        <translation>Summe: "
                  "%1</translation>\n"
                  "    </message>\n    <message>\n"
                  "        <source>Total: %1</source>\n        <translation>Gesamt: "
                  "%1</translation>\n"
                  "    </message>\n    <message>\n"
                  "        <source>Total: 3</source>\n        <translation>Summe: 3</translation>\n"
                  "    </message>\n</context>\n</TS>\n");
        for (const char *name : { "a.ts", "fr.ts11", "it.ts", "pl.ts", "ru.ts", "x.ts" })
            QFile::remove(path(QLatin1String(name)));
    };

    std::string expectedError = "Scanning directory 'src'...\n";
    std::map<QString, QByteArray> expectedFiles;
    for (const QString &name : names) {
        prepare();
        // A single run is the reference for its file. Its scanning line is cut off, because the
        // common run scans once and prints that line once, at the top.
        const RunResult single = run({ "src", "-ts", name });
        const std::string scanning = "Scanning directory 'src'...\n";
        ASSERT_EQ(single.errorText.compare(0, scanning.size(), scanning), 0);
        expectedError += single.errorText.substr(scanning.size());
        // Also read for bad.ts, whose bytes must come through the failure unchanged.
        expectedFiles[name] = readFile(name);
    }
    prepare();
    // All names in one run. Had the threads shared any state or printed as they finished, the
    // bytes or the order of the messages would differ from those put together above.
    const RunResult all = run(QStringList { "src", "-ts" } + names);
    EXPECT_EQ(all.status, 1); // bad.ts
    EXPECT_EQ(all.errorText, expectedError);
    for (const QString &name : names)
        EXPECT_EQ(readFile(name), expectedFiles[name]) << qPrintable(name);
}

TEST_F(Phrasegrab, SameFileNamedTwiceIsUpdatedOnce)
{
    writeFile(QStringLiteral("a.php"), "<?php tr(\"Hi\");\n");
    // Two spellings of one path. The names have to be resolved before they are compared, and the
    // report uses the spelling that came first.
    const RunResult result = run({ ".", "-ts", "de.ts", "./de.ts" });
    EXPECT_EQ(result.errorText,
        "Scanning directory '.'...\n"
        "Updating 'de.ts'...\n\n"
        "    Found 1 source text(s) (1 new and 0 already existing)\n\n");
}

TEST_F(Phrasegrab, TemplatesTakeTheClassOfTheirPhpFile)
{
    // p.html.php belongs to p.php and takes its class Page as context. q.html.php has no q.php
    // beside it and r.php declares no class, so the texts of both get the empty context.
    writeFile(QStringLiteral("src/p.php"), "<?php class Page { } tr(\"Title\");\n");
    writeFile(QStringLiteral("src/p.html.php"), "<h1><?= tr(\"Heading\") ?></h1>\n");
    writeFile(QStringLiteral("src/q.html.php"), "<p><?= tr(\"Alone\") ?></p>\n");
    writeFile(QStringLiteral("src/r.php"), "<?php tr(\"Free\");\n");
    EXPECT_EQ(run({ "-silent", "-no-sort", "src", "-ts", "a.ts" }).status, 0);
    // -no-sort shows the order in which the files were taken: the template p.html.php follows its
    // p.php, while q.html.php comes after r.php.
    EXPECT_EQ(dumpTs(QStringLiteral("a.ts")),
        "target= source= codec=ISO-8859-1 locations=2 extras={}\n"
        "Page|Title||unfinished|[]|src/p.php:1\n"
        "Page|Heading||unfinished|[]|src/p.html.php:1\n"
        "|Free||unfinished|[]|src/r.php:1\n"
        "|Alone||unfinished|[]|src/q.html.php:1\n");
}

TEST_F(Phrasegrab, ExampleTranslationsAreUpToDate)
{
    // The example shop's TS files are what phrasegrab makes of its sources,
    // so a run over a copy of the shop (as scripts/demo makes) changes nothing.
    const QString examples = QString::fromLocal8Bit(qgetenv("PHRASE_EXAMPLES"));
    if (examples.isEmpty())
        GTEST_SKIP() << "PHRASE_EXAMPLES names the examples folder";
    const QString shop = examples + QStringLiteral("/shop");
    // The run may write, so it works on a copy and not on the examples themselves. Paths relative
    // to the shop are kept, because the locations in the TS files depend on where they lie beside
    // the sources.
    QDirIterator it(shop, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile original(file);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << qPrintable(file);
        writeFile(QStringLiteral("shop/") + QDir(shop).relativeFilePath(file), original.readAll());
    }
    const QString de = QStringLiteral("shop/translations/shop_de.ts");
    const QString fr = QStringLiteral("shop/translations/shop_fr.ts");
    // Read from the copy before the run, to be compared with what the run leaves.
    const QByteArray german = readFile(de);
    const QByteArray french = readFile(fr);
    const RunResult result = run({ "shop", "-ts", de, fr });
    EXPECT_EQ(result.errorText,
        "Scanning directory 'shop'...\n"
        "Updating 'shop/translations/shop_de.ts'...\n\n"
        "    Found 12 source text(s) (0 new and 12 already existing)\n\n"
        "Updating 'shop/translations/shop_fr.ts'...\n\n"
        "    Found 12 source text(s) (0 new and 12 already existing)\n\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile(de), german);
    EXPECT_EQ(readFile(fr), french);
    // Equal bytes alone would also accept examples with open translations.
    EXPECT_FALSE(german.contains("type=\"unfinished\""));
    EXPECT_FALSE(french.contains("type=\"unfinished\""));
}

TEST_F(Phrasegrab, UnreadableFilesAreReportedAndSkipped)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    writeFile(QStringLiteral("src/a.php"), "<?php tr(\"A\");\n");
    writeFile(QStringLiteral("src/b.php"), "<?php tr(\"B\");\n");
    writeFile(QStringLiteral("ro.ts"), QByteArray(tsHead) + "<TS version=\"2.0\"></TS>\n");
    // Owner may write but not read, so opening the source fails. The next call does the opposite
    // to the TS file, which can then be read but not updated.
    QFile::setPermissions(path(QStringLiteral("src/b.php")), QFileDevice::WriteOwner);
    QFile::setPermissions(path(QStringLiteral("ro.ts")), QFileDevice::ReadOwner);
    const RunResult result = run({ "-silent", "src", "-ts", "ro.ts", "ok.ts" });
    // The TS file is tested for being writable before the sources are read, so its warning stands
    // first. -silent hides neither message.
    EXPECT_EQ(result.errorText,
        "phrasegrab warning: For some reason, 'ro.ts' is not writable.\n\n"
        "Cannot open "
            + path(QStringLiteral("src/b.php")).toStdString()
            + ": Permission denied\n"
              "phrasegrab error: Not every source could be read; obsolete messages are kept.\n\n");
    // Both the skipped TS file and the incomplete extraction fail the run.
    EXPECT_EQ(result.status, 1);
    // The text from the readable source still reaches the other TS file.
    EXPECT_EQ(dumpTs(QStringLiteral("ok.ts")),
        "target= source= codec=ISO-8859-1 locations=2 extras={}\n"
        "|A||unfinished|[]|src/a.php:1\n");
}

// Inode and modification time of a file; a rewrite changes at least one
// once the time has been set far into the past.
struct FileStamp {
    // Changes when a new file is put in the place of the old one.
    ino_t inode = 0;
    // Whole seconds. This catches a file rewritten in place, which keeps its inode.
    time_t modified = 0;
    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.inode == b.inode && a.modified == b.modified;
    }
};

// A file that cannot be examined gives a stamp of zeros, so two missing files compare equal.
FileStamp stampOf(const QString &fileName)
{
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return {};
    return { status.st_ino, status.st_mtim.tv_sec };
}

// The assertion needs a function without a result and leaves this function alone when it fails;
// the calling test goes on.
void ageFile(const QString &fileName)
{
    // Access time and modification time, both far in the past. Without this a rewrite within the
    // second of the first write would leave the same stamp.
    const timespec old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(0, utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), old, 0));
}

// A second update of an unchanged tree leaves the TS files alone, and says
// what it always says.
TEST_F(Phrasegrab, UnchangedTreeKeepsInodeAndTime)
{
    writeCartSources();
    ASSERT_EQ(run({ "-silent", "src", "-ts", "de.ts", "fr.ts11" }).status, 0);
    ageFile(path(QStringLiteral("de.ts")));
    ageFile(path(QStringLiteral("fr.ts11")));
    // Taken after the ageing, since the stamps have to hold the old times.
    const FileStamp before[]
        = { stampOf(path(QStringLiteral("de.ts"))), stampOf(path(QStringLiteral("fr.ts11"))) };
    // Not silent, because the report must be the usual one although nothing is written.
    const RunResult again = run({ "src", "-ts", "de.ts", "fr.ts11" });
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.errorText,
        "Scanning directory 'src'...\n"
        "Updating 'de.ts'...\n\n"
        "    Found 3 source text(s) (0 new and 3 already existing)\n\n"
        "Updating 'fr.ts11'...\n\n"
        "    Found 3 source text(s) (0 new and 3 already existing)\n\n");
    EXPECT_TRUE(before[0] == stampOf(path(QStringLiteral("de.ts"))));
    EXPECT_TRUE(before[1] == stampOf(path(QStringLiteral("fr.ts11"))));
}

// -check: 0 when current, 2 naming the files that would change, 1 on errors;
// never a write.
TEST_F(Phrasegrab, CheckMode)
{
    writeCartSources();
    // Sets up two files that are current, so the first check has nothing to report.
    ASSERT_EQ(run({ "-silent", "src", "-ts", "de.ts", "fr.ts" }).status, 0);
    ageFile(path(QStringLiteral("de.ts")));
    ageFile(path(QStringLiteral("fr.ts")));
    const QByteArray german = readFile(QStringLiteral("de.ts"));
    const FileStamp before = stampOf(path(QStringLiteral("de.ts")));

    // A current tree gives 0 and, with -silent, not a word.
    const RunResult current = run({ "-check", "-silent", "src", "-ts", "de.ts", "fr.ts" });
    EXPECT_EQ(current.status, 0);
    EXPECT_EQ(current.errorText, "");

    writeFile(QStringLiteral("src/more.php"), "<?php tr(\"Pay now\");\n");
    // it.ts does not exist yet, so the three texts of the cart and the new one count as added
    // there. The other two files lack just the new text.
    const RunResult changed = run({ "-check", "-silent", "src", "-ts", "de.ts", "fr.ts", "it.ts" });
    EXPECT_EQ(changed.status, 2);
    EXPECT_EQ(changed.errorText,
        "phrasegrab check: 'de.ts' would change: 1 added.\n\n"
        "phrasegrab check: 'fr.ts' would change: 1 added.\n\n"
        "phrasegrab check: 'it.ts' would change: 4 added.\n\n");
    EXPECT_EQ(readFile(QStringLiteral("de.ts")), german);
    // The bytes alone would not reveal a rewrite with the same content; the stamp does.
    EXPECT_TRUE(before == stampOf(path(QStringLiteral("de.ts"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("it.ts"))));

    // Reports as an update would, and an error beats a change.
    writeFile(QStringLiteral("bad.ts"), "<TS");
    // bad.ts alone means status 1 and de.ts alone would mean 2. The file after the broken one is
    // still examined, and its report and check line appear as usual.
    const RunResult broken = run({ "-check", "src", "-ts", "bad.ts", "de.ts" });
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.errorText,
        "Scanning directory 'src'...\n"
        "Parse error at "
            + path(QStringLiteral("bad.ts")).toStdString()
            + ":1:0: Premature end of document.\n"
              "Updating 'de.ts'...\n\n"
              "    Found 4 source text(s) (1 new and 3 already existing)\n\n"
              "phrasegrab check: 'de.ts' would change: 1 added.\n\n");
    EXPECT_EQ(readFile(QStringLiteral("bad.ts")), "<TS");
    EXPECT_EQ(readFile(QStringLiteral("de.ts")), german);
}

// The line -check prints for each kind of change, one edit of the sources
// (or of the TS file) per row, on a file whose three messages are translated.
TEST_F(Phrasegrab, CheckNamesEachKindOfChange)
{
    // Three texts, each usable by other rows: one that can be changed slightly, one with a number
    // and one that can be repeated in another class.
    const QByteArray cart = "<?php\n"
                            "class Cart {\n"
                            "    function f() {\n"
                            "        echo tr(\"Remove item\");\n"
                            "        echo tr(\"3 items\");\n"
                            "        echo tr(\"Checkout\");\n"
                            "    }\n"
                            "}\n";
    // Works on a copy, so every row edits the same starting point.
    const auto edited
        = [&cart](const char *from, const char *to) { return QByteArray(cart).replace(from, to); };
    const struct {
        const char *what;
        QByteArray cart; // the new src/cart.php
        QByteArray other; // src/other.php, when not empty
        QStringList options;
        int status;
        std::string errorText;
    } rows[] = {
        { "added", edited("}\n}", "    echo tr(\"Pay\");\n    }\n}"), {}, {}, 2,
            "phrasegrab check: 'de.ts' would change: 1 added.\n\n" },
        { "made obsolete", edited("        echo tr(\"Checkout\");\n", "\n"), {}, {}, 2,
            "phrasegrab check: 'de.ts' would change: 1 made obsolete.\n\n" },
        { "obsolete removed", edited("        echo tr(\"Checkout\");\n", "\n"), {},
            { "-no-obsolete" }, 2,
            "phrasegrab check: 'de.ts' would change: 1 obsolete removed.\n\n" },
        { "changed", edited("echo tr(\"Checkout\");", "//: last page\n echo tr(\"Checkout\");"), {},
            {}, 2, "phrasegrab check: 'de.ts' would change: 1 changed.\n\n" },
        { "similar text", edited("Remove item", "Remove items"), {}, {}, 2,
            "phrasegrab check: 'de.ts' would change: 1 adapted by similar text.\n\n" },
        { "same text", cart, "<?php\nclass Pay { function f() { tr(\"Checkout\"); } }\n", {}, 2,
            "phrasegrab check: 'de.ts' would change: 1 added, 1 adapted by same text.\n\n" },
        { "number", cart, "<?php\nclass Cart { function g() { tr(\"4 items\"); } }\n", {}, 2,
            "phrasegrab check: 'de.ts' would change: 1 added, 1 adapted by number.\n\n" },
        { "moved", edited("<?php\n", "<?php\n\n"), {}, {}, 2,
            "phrasegrab check: 'de.ts' would change: 3 with moved locations.\n\n" },
        { "moved, ignored", edited("<?php\n", "<?php\n\n"), {}, { "-check-ignore-locations" }, 0,
            "" },
        { "moved and added, ignored",
            edited("<?php\n", "<?php\n\n").replace("}\n}", "    echo tr(\"Pay\");\n    }\n}"), {},
            { "-check-ignore-locations" }, 2,
            "phrasegrab check: 'de.ts' would change: 1 added, 3 with moved locations.\n\n" },
        { "moved without locations in the file", edited("<?php\n", "<?php\n\n"), {},
            { "-locations", "none" }, 2,
            "phrasegrab check: 'de.ts' would change: no message changes, the file would be "
            "rewritten.\n\n" },
    };
    for (const auto &row : rows) {
        // May be left over from an earlier row.
        QFile::remove(path(QStringLiteral("src/other.php")));
        writeFile(QStringLiteral("src/cart.php"), cart);
        // Removed so that the run after it creates three unfinished messages, which the loop below
        // depends on.
        QFile::remove(path(QStringLiteral("de.ts")));
        ASSERT_EQ(run({ "-silent", "src", "-ts", "de.ts" }).status, 0);
        QByteArray ts = readFile(QStringLiteral("de.ts"));
        // Each round fills the first translation still open, so the three land in source order:
        // "Artikel entfernen" for "Remove item", "3 Artikel" for "3 items" and "Kasse" for
        // "Checkout".
        for (const char *translation : { "Artikel entfernen", "3 Artikel", "Kasse" }) {
            const QByteArray unfinished = "<translation type=\"unfinished\"></translation>";
            ts.replace(ts.indexOf(unfinished), unfinished.size(),
                "<translation>" + QByteArray(translation) + "</translation>");
        }
        writeFile(QStringLiteral("de.ts"), ts);

        // The edit comes after the TS file has been completed, so the check sees the row's change
        // and nothing else.
        writeFile(QStringLiteral("src/cart.php"), row.cart);
        if (!row.other.isEmpty())
            writeFile(QStringLiteral("src/other.php"), row.other);
        const RunResult result = run(QStringList { "-check", "-silent" } + row.options
            + QStringList { "src", "-ts", "de.ts" });
        EXPECT_EQ(result.status, row.status) << row.what;
        EXPECT_EQ(result.errorText, row.errorText) << row.what;
        // Whatever the check reports, the file must keep its bytes.
        EXPECT_EQ(readFile(QStringLiteral("de.ts")), ts) << row.what;
    }
}

// Permission bits do not stop root; scripts/test runs this as an ordinary
// user too.
TEST_F(Phrasegrab, CheckModeUnreadableTsFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    writeCartSources();
    ASSERT_EQ(run({ "-silent", "src", "-ts", "de.ts" }).status, 0);
    // Writing stays allowed, so the run gets past the question whether the file is writable and
    // fails when it opens the file for reading.
    QFile::setPermissions(path(QStringLiteral("de.ts")), QFileDevice::WriteOwner);
    const RunResult result = run({ "-check", "-silent", "src", "-ts", "de.ts" });
    // Restored before the checks, so that the file is readable again whatever they find.
    QFile::setPermissions(
        path(QStringLiteral("de.ts")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An unreadable file is an error, with status 1, and not a file that would change, with status
    // 2.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errorText,
        "Cannot open " + path(QStringLiteral("de.ts")).toStdString() + ": Permission denied\n");
}

// Sources that cannot be read are named; their messages become obsolete
// but keep their translations even with -no-obsolete, and the run fails.
TEST_F(Phrasegrab, IncompleteScanKeepsObsoleteMessages)
{
    writeFile(QStringLiteral("src/a.php"), "<?php tr(\"A\");\n");
    // The name is valid UTF-8 here, so the first run can read the file and B gets into de.ts.
    writeFile(QStringLiteral("src/b\xC3\xA9.php"), "<?php tr(\"B\");\n");
    writeFile(QStringLiteral("src/c.php"), "<?php tr(\"C\");\n");
    ASSERT_EQ(run({ "-silent", "src", "-ts", "de.ts" }).status, 0);
    // Finished translations for all three.
    QByteArray ts = readFile(QStringLiteral("de.ts"));
    // Replaces every occurrence, so all three messages become finished with the translation X.
    ts.replace("<translation type=\"unfinished\"></translation>", "<translation>X</translation>");
    writeFile(QStringLiteral("de.ts"), ts);

    // b's name becomes invalid UTF-8, c's template a file that fails to read.
    ASSERT_EQ(0,
        ::rename(QFile::encodeName(path(QStringLiteral("src/b\xC3\xA9.php"))).constData(),
            (QFile::encodeName(m_root) + "/src/b\xE9.php").constData()));
    // A link to the process's own memory can be opened, but reading at its start fails. This tests
    // an error in the middle of reading and, unlike permission bits, it works for root too.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/proc/self/mem"), path(QStringLiteral("src/c.html.php"))));
    // Takes the text C out of the file that can be read, so its absence has to be put down to the
    // unreadable template beside it.
    writeFile(QStringLiteral("src/c.php"), "<?php\n");
    const RunResult result = run({ "-silent", "-no-obsolete", "src", "-ts", "de.ts" });
    EXPECT_EQ(result.status, 1);
    // The invalid byte is shown as the replacement character, EF BF BD in UTF-8. The closing error
    // explains why -no-obsolete was not followed.
    EXPECT_EQ(result.errorText,
        "phrasegrab warning: Cannot read '" + m_root.toStdString()
            + "/src/b\xEF\xBF\xBD.php': its name is not valid UTF-8.\n\n"
              "Cannot read "
            + path(QStringLiteral("src/c.html.php")).toStdString()
            + ": Input/output error\n"
              "phrasegrab error: Not every source could be read; obsolete messages are kept.\n\n");
    // A was found and stays finished with its location. B and C were not found, so they lose their
    // locations but keep X.
    EXPECT_EQ(dumpTs(QStringLiteral("de.ts")),
        "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
        "|A||finished|[X]|src/a.php:1\n"
        "|B||obsolete|[X]|\n"
        "|C||obsolete|[X]|\n");
    // QTemporaryDir cannot name this file to remove it.
    ::unlink((QFile::encodeName(m_root) + "/src/b\xE9.php").constData());
}

// A translator saves the TS file at a random moment of an update, many
// times over, and the edit is never lost: the update read it, or the save
// came after the update's, or the update saw the change, left the file as
// it was and failed.
TEST_F(Phrasegrab, EditDuringUpdateIsNeverLost)
{
    // 10 files with 600 texts each make 6000 messages, so that an update lasts long enough for a
    // save to fall into it.
    for (int file = 0; file < 10; ++file) {
        QByteArray php = "<?php\n";
        for (int i = 0; i < 600; ++i)
            php += "tr(\"Text " + QByteArray::number(file) + " " + QByteArray::number(i) + "\");\n";
        writeFile(QStringLiteral("src/f%1.php").arg(file), php);
    }
    // Times one full run, as the span from which the moments of saving are drawn has to fit the
    // machine.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run({ "-silent", "src", "-ts", "de.ts" }).status, 0);
    const qint64 runMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started)
                                       .count();
    // Every round starts from these bytes, which still have an open translation to edit.
    const QByteArray base = readFile(QStringLiteral("de.ts"));
    const QByteArray untranslated = "<translation type=\"unfinished\"></translation>";
    ASSERT_TRUE(base.contains(untranslated));

    // A fixed seed draws the same fractions of the measured time in every test run, though the
    // outcome still depends on timing.
    QRandomGenerator random(20261224);
    int refused = 0;
    for (int round = 0; round < 12; ++round) {
        writeFile(QStringLiteral("de.ts"), base);
        // Carries the number of the round, so an edit left from an earlier round cannot be taken
        // for this one.
        const QByteArray edit = "<translation>Edit " + QByteArray::number(round) + "</translation>";
        // Edits the first open translation, as a translator working from the state before the
        // update would.
        QByteArray edited = base;
        edited.replace(edited.indexOf(untranslated), untranslated.size(), edit);

        // Started directly, because the save has to happen while the program is still running.
        QProcess process;
        process.setWorkingDirectory(m_root);
        process.start(m_program, { "-silent", "src", "-ts", "de.ts" });
        ASSERT_TRUE(process.waitForStarted());
        // The wait is between 0 and 1.2 times the measured run: for 500000 microseconds up to
        // 600000. Some saves can therefore come after the update has ended. The 1 is added because
        // the bound itself is not drawn and must be above zero.
        std::this_thread::sleep_for(
            std::chrono::microseconds(random.bounded(runMicroseconds * 6 / 5 + 1)));
        // Saved in place, as many editors do.
        writeFile(QStringLiteral("de.ts"), edited);
        ASSERT_TRUE(process.waitForFinished(60000));

        const QByteArray onDisk = readFile(QStringLiteral("de.ts"));
        // Holds for each allowed outcome, so it is checked before the exit status is looked at.
        EXPECT_TRUE(onDisk.contains(edit)) << "round " << round;
        // A failed update must have left exactly what the translator saved. After a successful one
        // the rest of the file may differ from the edited bytes, so there the edit alone is looked
        // for.
        if (process.exitCode() != 0) {
            EXPECT_EQ(onDisk, edited) << "round " << round;
            ++refused;
        }
    }
    // Recorded and not asserted: how many rounds end in a refusal depends on timing, and none is a
    // valid result.
    RecordProperty("refused", refused);
}

// A directory deeper than PATH_MAX cannot be listed, also by root: it is
// named, the run fails, and the translation of the message found only
// there stays (obsolete) even with -no-obsolete.
TEST_F(Phrasegrab, DirectoryBeyondPathMaxKeepsItsTranslations)
{
    writeFile(QStringLiteral("src/top.php"), "<?php tr(\"Top\");\n");
    // "Deep" is finished and has no location. Its call will exist solely in the directory that
    // cannot be listed.
    writeFile(QStringLiteral("de.ts"),
        QByteArray(tsHead)
            + "<TS version=\"2.0\">\n<context>\n    <name></name>\n"
              "    <message>\n        <source>Deep</source>\n"
              "        <translation>Tief</translation>\n    </message>\n"
              "</context>\n</TS>\n");
    // Built one level at a time relative to the last, as no single path
    // may be that long.
    const QByteArray level(200, 'd');
    int directory = ::open(QFile::encodeName(path(QStringLiteral("src"))).constData(), O_RDONLY);
    ASSERT_GE(directory, 0);
    // 22 levels of 200 letters and a slash are 4422 characters, more than the 4096 of PATH_MAX on
    // Linux, while each single name is short enough to be created.
    for (int depth = 0; depth < 22; ++depth) {
        ASSERT_EQ(0, ::mkdirat(directory, level.constData(), 0755));
        // The new directory is opened relative to its parent, which can then be closed. At most
        // two descriptors are open at a time.
        const int next = ::openat(directory, level.constData(), O_RDONLY | O_DIRECTORY);
        ::close(directory);
        ASSERT_GE(next, 0);
        // The next level is made inside the one just opened.
        directory = next;
    }
    // Created through the descriptor, since the full path would be too long to open.
    const int php = ::openat(directory, "deep.php", O_WRONLY | O_CREAT, 0644);
    // The text is 18 bytes long with its line break; a short write would leave another source than
    // the one meant.
    ASSERT_EQ(18, ::write(php, "<?php tr(\"Deep\");\n", 18));
    ::close(php);
    ::close(directory);

    const RunResult result = run({ "-silent", "-no-obsolete", "src", "-ts", "de.ts" });
    EXPECT_EQ(result.status, 1);
    // rfind() with position 0 tests for a prefix. The path is compared down to the first level, so
    // the test does not fix at which depth listing gives up.
    EXPECT_EQ(result.errorText.rfind("phrasegrab warning: Cannot list directory '"
                      + m_root.toStdString() + "/src/" + level.toStdString() + "/",
                  0),
        0u)
        << result.errorText;
    const std::string incomplete
        = "phrasegrab error: Not every source could be read; obsolete messages are kept.\n\n";
    // The end is compared separately, because the long path stands between the two known parts.
    EXPECT_EQ(result.errorText.substr(result.errorText.size() - incomplete.size()), incomplete);
    // "Tief" survives as obsolete. "Top" is new and has no location, because the file was read
    // without any and stays so.
    EXPECT_EQ(dumpTs(QStringLiteral("de.ts")),
        "target=de source= codec=ISO-8859-1 locations=0 extras={}\n"
        "|Deep||obsolete|[Tief]|\n"
        "|Top||unfinished|[]|\n");
    // QTemporaryDir cannot remove a tree this deep.
    QProcess::execute(QStringLiteral("rm"), { "-rf", path(QStringLiteral("src")) });
}

} // namespace

// Plural calls through a series of source edits, with a Russian TS file
// (three forms): after every run, every message that a plural call in the
// sources names is on disk as plural with all three forms translated, also
// when the heuristics carried the translation over (similar text at the same
// place, same text elsewhere, numbers). A message that stops being plural
// follows the ordinary path and keeps one form.
TEST_F(Phrasegrab, PluralFormsAreNeverLostWhileTheCallStaysPlural)
{
    // One state of the sources. The steps run in order on the same ru.ts, so each report depends
    // on what the steps before it left there.
    struct Step {
        const char *what;
        const char *php; // src/files.php
        // A missing entry here would go unnoticed, as the test looks up these texts and not every
        // message of the file.
        QStringList pluralTexts; // context|source of every plural call
        const char *report;
    };
    const Step steps[] = {
        { "first extraction",
            "<?php\nclass Files {\n"
            "    function a($n) { return $this->tr('%n file(s)', null, $n); }\n"
            "    function b($n) { return $this->tr('%n folder(s) on 2 disks', 'status', $n); }\n"
            "    function c($n) { return translate('Cart', '%n item(s)', null, count($n)); }\n"
            "}\n",
            { "Files|%n file(s)", "Files|%n folder(s) on 2 disks", "Cart|%n item(s)" },
            "    Found 3 source text(s) (3 new and 0 already existing)\n" },
        { "nothing changed",
            "<?php\nclass Files {\n"
            "    function a($n) { return $this->tr('%n file(s)', null, $n); }\n"
            "    function b($n) { return $this->tr('%n folder(s) on 2 disks', 'status', $n); }\n"
            "    function c($n) { return translate('Cart', '%n item(s)', null, count($n)); }\n"
            "}\n",
            { "Files|%n file(s)", "Files|%n folder(s) on 2 disks", "Cart|%n item(s)" },
            "    Found 3 source text(s) (0 new and 3 already existing)\n" },
        { "calls moved, the count rewritten",
            "<?php\n\n\nclass Files {\n"
            "    function c($n) { return translate('Cart', '%n item(s)', null, $n->size()); }\n"
            "    function a($n) { return $this->tr('%n file(s)', null, 2 * $n[0]); }\n"
            "    function b($n) { return $this->tr('%n folder(s) on 2 disks', 'status', $n); }\n"
            "}\n",
            { "Files|%n file(s)", "Files|%n folder(s) on 2 disks", "Cart|%n item(s)" },
            "    Found 3 source text(s) (0 new and 3 already existing)\n" },
        { "a text changed in place (similar text)",
            "<?php\n\n\nclass Files {\n"
            "    function c($n) { return translate('Cart', '%n item(s)', null, $n->size()); }\n"
            "    function a($n) { return $this->tr('%n file(s) found', null, 2 * $n[0]); }\n"
            "    function b($n) { return $this->tr('%n folder(s) on 2 disks', 'status', $n); }\n"
            "}\n",
            { "Files|%n file(s) found", "Files|%n folder(s) on 2 disks", "Cart|%n item(s)" },
            "    Found 3 source text(s) (1 new and 2 already existing)\n"
            "    Similar-text heuristic provided 1 translation(s)\n" },
        { "the same text in another context and without count (same text)",
            "<?php\n\n\nclass Files {\n"
            "    function e() { return translate('Cart', '%n item(s)'); }\n"
            "    function c($n) { return translate('Cart', '%n item(s)', null, $n->size()); }\n"
            "    function a($n) { return $this->tr('%n file(s) found', null, 2 * $n[0]); }\n"
            "    function b($n) { return $this->tr('%n folder(s) on 2 disks', 'status', $n); }\n"
            "    function d($n) { return translate('Search', '%n file(s) found', null, $n); }\n"
            "}\n",
            { "Files|%n file(s) found", "Files|%n folder(s) on 2 disks", "Cart|%n item(s)",
                "Search|%n file(s) found" },
            "    Found 4 source text(s) (1 new and 3 already existing)\n"
            "    Same-text heuristic provided 1 translation(s)\n" },
        { "a number changed and the call moved (numbers)",
            "<?php\n\n\nclass Files {\n"
            "    function e() { return translate('Cart', '%n item(s)'); }\n"
            "    function c($n) { return translate('Cart', '%n item(s)', null, $n->size()); }\n"
            "    function a($n) { return $this->tr('%n file(s) found', null, 2 * $n[0]); }\n"
            "    function d($n) { return translate('Search', '%n file(s) found', null, $n); }\n"
            "\n"
            "    function b($n) { return $this->tr('%n folder(s) on 3 disks', 'status', $n); }\n"
            "}\n",
            { "Files|%n file(s) found", "Files|%n folder(s) on 3 disks", "Cart|%n item(s)",
                "Search|%n file(s) found" },
            "    Found 4 source text(s) (1 new and 3 already existing)\n"
            "    Kept 1 obsolete entries\n"
            "    Number heuristic provided 1 translation(s)\n" },
    };

    // False during the first step alone. Until the forms are filled in there is nothing that could
    // be lost.
    bool translated = false;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        writeFile(QStringLiteral("src/files.php"), step.php);
        const RunResult result = run({ "src", "-target-language", "ru", "-ts", "ru.ts" });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errorText,
            std::string("Scanning directory 'src'...\nUpdating 'ru.ts'...\n\n") + step.report
                + "\n");

        // Loaded from disk after each run, since what counts is the file and not what the program
        // reports.
        MessageCatalog catalog;
        CatalogIoOptions options;
        ASSERT_TRUE(catalog.load(path(QStringLiteral("ru.ts")), options, QStringLiteral("auto")));
        for (const QString &wanted : step.pluralTexts) {
            bool found = false;
            for (const CatalogMessage &message : catalog.messages()) {
                // The comment is left out of the comparison, so "status" on the folder text plays
                // no part in finding it.
                if (message.context() + QLatin1Char('|') + message.sourceText() != wanted)
                    continue;
                found = true;
                EXPECT_TRUE(message.isPlural()) << qPrintable(wanted);
                // Holds from the first step on: a new plural message already gets three forms for
                // Russian, though they are empty.
                ASSERT_EQ(message.translations().size(), 3) << qPrintable(wanted);
                if (translated) {
                    for (const QString &form : message.translations())
                        EXPECT_FALSE(form.isEmpty()) << qPrintable(wanted);
                }
            }
            // Without this a message missing from the file would pass, as the loop would have
            // nothing to check.
            EXPECT_TRUE(found) << qPrintable(wanted);
        }

        // Happens once. Later steps must live on these translations, so any form they show has
        // been kept or carried over by the program.
        if (!translated) {
            // The translator fills in every form and approves.
            QList<CatalogMessage> messages = catalog.messages();
            for (CatalogMessage &message : messages) {
                QString text = message.sourceText();
                text.replace(QStringLiteral("(s)"), QString());
                // Each form gets its own mark, for example "%n file [1]" from "%n file(s)". The
                // final dump can then tell the forms apart and would show one that was swapped or
                // repeated.
                message.setTranslations({ text + QStringLiteral(" [1]"),
                    text + QStringLiteral(" [2-4]"), text + QStringLiteral(" [5+]") });
                // Finished, so that a message touched by a heuristic can be recognised later by
                // being unfinished again.
                message.setType(MessageState::Finished);
            }
            catalog.setMessages(messages);
            CatalogIoOptions saveOptions;
            ASSERT_TRUE(
                catalog.save(path(QStringLiteral("ru.ts")), saveOptions, QStringLiteral("auto")));
            translated = true;
        }
    }

    // The translations that were carried over, form by form.
    EXPECT_EQ(dumpTs(QStringLiteral("ru.ts")),
        "target=ru source= codec=ISO-8859-1 locations=2 extras={}\n"
        "Cart|%n item(s)||finished|[%n item [1],%n item [2-4],%n item [5+]]|src/files.php:5 "
        "src/files.php:6 plural\n"
        "Files|%n file(s) found||unfinished|[%n file [1],%n file [2-4],%n file [5+]]|"
        "src/files.php:7 old=%n file(s) plural\n"
        "Files|%n folder(s) on 3 disks|status|unfinished|[%n folder on 3 disks [1],%n folder on 3 "
        "disks [2-4],%n folder on 3 disks [5+]]|src/files.php:10 plural\n"
        "Files|%n folder(s) on 2 disks|status|obsolete|[%n folder on 2 disks [1],%n folder on 2 "
        "disks [2-4],%n folder on 2 disks [5+]]| plural\n"
        "Search|%n file(s) found||unfinished|[%n file [1],%n file [2-4],%n file [5+]]|"
        "src/files.php:8 plural\n");

    // The call stops being plural: the ordinary path, one form stays.
    writeFile(QStringLiteral("src/files.php"),
        "<?php\nclass Files {\n    function a() { return $this->tr('%n file(s) found'); }\n}\n");
    // With -no-obsolete the messages that are no longer called disappear, as this time every
    // source could be read.
    EXPECT_EQ(run({ "-silent", "src", "-no-obsolete", "-ts", "ru.ts" }).status, 0);
    // The first form is the one that stays, and the message is no longer marked as plural. The
    // note of the old text from the earlier similar-text step is kept.
    EXPECT_EQ(dumpTs(QStringLiteral("ru.ts")),
        "target=ru source= codec=ISO-8859-1 locations=2 extras={}\n"
        "Files|%n file(s) found||unfinished|[%n file [1]]|src/files.php:3 old=%n file(s)\n");
}
