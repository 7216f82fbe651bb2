// SPDX-License-Identifier: Apache-2.0
// The compiled PHP file: byte-exact output of the writer on catalogues built
// in code, and the save to a real file when the disk refuses the write.
#include "formats/phm/php_array_writer.h"
#include "formats/phm/tests/test_messages.h"

#include "catalog/catalog_file_save.h"
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/phm/phm_settings.h"
#include "formats/php/generated_file_marker.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Compares the PHP source that writePhpArrayFile produces with expected text, byte for byte. Most
// checks build a catalogue with catalogOf, save it into memory with write and wrap the expected
// table lines with compiledFile, which supplies the marker, the language and the plural data. The
// last two tests save to a real directory through the prepare and commit steps, once into a
// missing directory and once under a file size limit that stops the write. That limit and the
// handling of its signal belong to the whole process, so the test puts both back before it checks
// anything.
MessageCatalog catalogOf(const QList<CatalogMessage> &messages, const QString &language = "de")
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(language);
    for (const CatalogMessage &m : messages)
        catalog.append(m);
    return catalog;
}

// The verbose setting is on, yet no diagnostics are expected: this writer reports nothing on
// success. A caller that leaves out the pointer does not learn whether the save succeeded and
// relies on comparing the bytes.
QByteArray write(const MessageCatalog &catalog, bool skipUnfinished, bool *ok = nullptr)
{
    CatalogIoOptions options;
    options.setFormatSettings(PhmSettings { true, skipUnfinished });
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool written = writePhpArrayFile(catalog, buffer, options);
    if (ok)
        *ok = written;
    EXPECT_TRUE(options.diagnostics.isEmpty()) << options.diagnosticText().toStdString();
    return buffer.data();
}

// The form of every count below 1000 under the rule of English ('en').
QByteArray englishCounts()
{
    // The digit at position n is the form used for the count n: form 1 for 0, form 0 for 1, and
    // form 1 from 2 to 999, which makes 1000 digits.
    return "10" + QByteArray(998, '1');
}

// The whole file around the given lines of the message table and of the
// plural index.
QByteArray compiledFile(const QByteArray &language, const QByteArray &table,
    const QByteArray &plural = "'en'", const QByteArray &counts = englishCounts(),
    const QByteArray &plurals = QByteArray())
{
    // Language and plural key are inserted as they are, so callers pass them as quoted PHP
    // literals such as "'de'"; only the counts get their quotes here.
    return generatedPhpFileMarker() + "\nreturn ['version' => 1, 'language' => " + language
        + ", 'plural' => " + plural + ",\n'counts' => '" + counts + "',\n'messages' => [\n" + table
        + "],\n'plurals' => [\n" + plurals + "]];\n";
}

TEST(PhpArrayWriter, WritesNestedLiteral)
{
    // A source text maps directly to its translation when its one message has no comment and a
    // translation that is not empty. Otherwise it maps to an array keyed by comment, as in 'a' =>
    // ['' => '']. Contexts and source texts stand in order of first occurrence, and a later
    // message joins the entry already there: "Open" with "verb" lands beside "Offen" although
    // context "D" lies between them.
    const struct {
        const char *name;
        QList<CatalogMessage> messages;
        bool skipUnfinished;
        // Bytes, not characters. Some literals are split after \x96 because the hex escape would
        // otherwise swallow the "ff" that follows, and the line with NUL bytes states its length
        // of 17 because a plain literal would end at the first NUL.
        QByteArray expectedTable;
        // Only plural messages without a comment appear in this index. A form with one %n is
        // stored as the text before and after it, "%n Datei" as ['', ' Datei'], and a form without
        // %n as a plain string. An empty form, or one with two %n, is null, which leaves it to the
        // message table. A message without forms gives [].
        QByteArray expectedPlurals = QByteArray();
    } rows[] = {
        { "documented example",
            { message(finished, "Main", "Help", "", { "Hilfe" }),
                message(unfinished, "Help", "Main", "", { "Start" }),
                message(finished, "", "Open", "verb", { QStringLiteral("Öffnen") }),
                message(unfinished, "Tools", "Quit", "", {}),
                message(obsolete, "Old", "Gone", "", { "Weg" }) },
            false,
            "'Main' => [\n'Help' => 'Hilfe',\n],\n"
            "'Help' => [\n'Main' => 'Start',\n],\n"
            "'' => [\n'Open' => ['verb' => '\xc3\x96"
            "ffnen'],\n],\n" },
        { "without unfinished messages",
            { message(finished, "Main", "Help", "", { "Hilfe" }),
                message(unfinished, "Help", "Main", "", { "Start" }) },
            true, "'Main' => [\n'Help' => 'Hilfe',\n],\n" },
        { "empty catalogue", {}, false, "" },
        { "only obsolete and untranslated messages",
            { message(obsolete, "A", "x", "", { "y" }), message(unfinished, "B", "z", "", { "" }),
                message(unfinished, "C", "w", "", {}) },
            false, "" },
        { "finished messages without translation keep an array entry",
            { message(finished, "", "a", "", {}), message(finished, "", "b", "", { "" }) }, false,
            "'' => [\n'a' => ['' => ''],\n'b' => ['' => ''],\n],\n" },
        { "messages of one source text with several comments share an entry",
            { message(finished, "C", "Open", "", { "Offen" }),
                message(finished, "D", "Other", "", { "Anders" }),
                message(finished, "C", "Open", "verb", { QStringLiteral("Öffnen") }) },
            false,
            "'C' => [\n'Open' => ['' => 'Offen', 'verb' => '\xc3\x96"
            "ffnen'],\n],\n"
            "'D' => [\n'Other' => 'Anders',\n],\n" },
        { "the first of equal messages is kept, as a PHM lookup finds it",
            { message(finished, "C", "Save", "", { "" }),
                message(finished, "C", "Save", "", { "Sichern" }),
                message(finished, "C", "Save", "x", { "1" }),
                message(unfinished, "C", "Save", "x", { "2" }) },
            false, "'C' => [\n'Save' => ['' => '', 'x' => '1'],\n],\n" },
        { "numerus messages carry every form",
            { message(finished, "", "%n file(s)", "", { "%n Datei", "%n Dateien" }, true),
                message(finished, "", "%n dir(s)", "x", { "%n Ordner" }, true),
                message(finished, "", "%n byte(s)", "", {}, true) },
            false,
            "'' => [\n'%n file(s)' => ['' => ['%n Datei', '%n Dateien']],\n"
            "'%n dir(s)' => ['x' => ['%n Ordner']],\n'%n byte(s)' => ['' => []],\n],\n",
            "'' => [\n'%n file(s)' => [['', ' Datei'], ['', ' Dateien']],\n'%n byte(s)' => "
            "[],\n],\n" },
        { "the plural index splits a form at its one %n and leaves the others to the table",
            { message(
                  finished, "C", "%n file(s)", "", { "eine Datei", "%n von %n", "", "%%n'" }, true),
                message(finished, "C", "x", "", { "y" }),
                message(finished, "D", "%n dir(s)", "", { "%n" }, true) },
            false,
            "'C' => [\n'%n file(s)' => ['' => ['eine Datei', '%n von %n', '', '%%n\\'']],\n"
            "'x' => 'y',\n],\n'D' => [\n'%n dir(s)' => ['' => ['%n']],\n],\n",
            "'C' => [\n'%n file(s)' => ['eine Datei', null, null, ['%', '\\'']],\n],\n"
            "'D' => [\n'%n dir(s)' => [['', '']],\n],\n" },
        { "only backslash and quote are escaped; every other byte stays as it is",
            { message(finished, "it's", "C:\\dir\\", "", { "'\\'" }),
                message(finished, "", "?> <?php echo 1; $x \"{$y}\"", "", { "\n\r\t" }),
                message(finished, "", QString(QChar(0)) + "nul", "", { QStringLiteral("a\0b") }),
                message(finished, "", QStringLiteral("\\'"), "", { QStringLiteral("\\\\''") }) },
            false,
            "'it\\'s' => [\n'C:\\\\dir\\\\' => '\\'\\\\\\'',\n],\n"
            "'' => [\n'?> <?php echo 1; $x \"{$y}\"' => '\n\r\t',\n"
                + QByteArray("'\0nul' => 'a\0b',\n", 17) + "'\\\\\\'' => '\\\\\\\\\\'\\'',\n],\n" },
        { "a lone surrogate is written as the PHM writer writes it",
            { message(finished, "", QString(QChar(0xD800)), "", { "x" }) }, false,
            "'' => [\n'\xef\xbf\xbd' => 'x',\n],\n" },
    };
    for (const auto &row : rows) {
        bool ok = false;
        const QByteArray bytes = write(catalogOf(row.messages), row.skipUnfinished, &ok);
        EXPECT_TRUE(ok) << row.name;
        // The conversion to std::string keeps the full length, so the row with NUL bytes is
        // compared beyond the first of them.
        EXPECT_EQ(
            compiledFile("'de'", row.expectedTable, "'en'", englishCounts(), row.expectedPlurals)
                .toStdString(),
            bytes.toStdString())
            << row.name;
    }
}

// The language and the key of its plural rule, by the same lookup as the
// number of forms the TS writer gives a plural message.
TEST(PhpArrayWriter, WritesTargetLanguageAndPluralRule)
{
    // counts: the forms of the counts 0 to 24 by the language's rule; the
    // runtime's tests compare every count of the table with its rules.
    const struct {
        QString language;
        QByteArray expected;
        // Languages share rules: "sr_RS" uses the key 'ru', and the catalogues in German above use
        // 'en'. The region can decide, as "pt_BR" takes 'fr' and "pt_PT" takes 'en'. A language
        // without a rule gets an empty key and form 0 for every count.
        QByteArray plural;
        // In the row for "ru", count 0 has form 2, 1 has form 0, 2 to 4 have form 1, 5 to 20 have
        // form 2, and from 21 the pattern starts again with form 0.
        QByteArray counts;
    } rows[] = {
        { "", "''", "''", "0000000000000000000000000" },
        { "pt_BR", "'pt_BR'", "'fr'", "0011111111111111111111111" },
        { "pt_PT", "'pt_PT'", "'en'", "1011111111111111111111111" },
        { "x'y", "'x\\'y'", "''", "0000000000000000000000000" },
        { "ru", "'ru'", "'ru'", "2011122222222222222220111" },
        { "sr_RS", "'sr_RS'", "'ru'", "2011122222222222222220111" },
        { "ar", "'ar'", "'ar'", "0123333333344444444444444" },
        { "ja", "'ja'", "'ja'", "0000000000000000000000000" },
        { "ur", "'ur'", "''", "0000000000000000000000000" },
    };
    for (const auto &row : rows) {
        const QByteArray bytes = write(catalogOf({}, row.language), false);
        // The searched text is 13 characters long, so this is the position of the first digit. If
        // the text is missing, indexOf gives -1 and the sum is 12, which the assertion after it
        // rejects.
        const qsizetype counts = bytes.indexOf("'counts' => '") + 13;
        ASSERT_GT(counts, 13) << row.language.toStdString();
        const QByteArray digits = bytes.mid(counts, bytes.indexOf('\'', counts) - counts);
        EXPECT_EQ(1000, digits.size()) << row.language.toStdString();
        EXPECT_EQ(row.counts.toStdString(), digits.left(25).toStdString())
            << row.language.toStdString();
        // The digits are taken from the file itself, so this comparison checks everything around
        // them; the digits are checked above, by their number and their first 25.
        EXPECT_EQ(
            compiledFile(row.expected, "", row.plural, digits).toStdString(), bytes.toStdString())
            << row.language.toStdString();
    }
}

// The compiled file saved as phrasebake saves it: the writer's bytes
// through the catalogue's save in its two steps.
bool savePhpArrayFile(
    const MessageCatalog &catalog, const QString &fileName, CatalogIoOptions &options)
{
    PreparedSave prepared;
    // Starts as true and is read last, after prepareCatalogFile had the chance to clear it. The &&
    // chain also keeps the commit from running when the preparation failed.
    bool complete = true;
    return prepareCatalogFile(
               catalog, fileName, options, writePhpArrayFile, SaveRequest(), &prepared, &complete)
        && commitCatalogFile(prepared, options, nullptr) && complete;
}

// GoogleTest creates a new fixture for each test, so each one starts with an empty directory,
// which is removed together with its files when the fixture is destroyed.
class PhpArraySave : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on an invalid
    // directory.
    void SetUp() override { ASSERT_TRUE(m_directory.isValid()); }

    QString path(const QString &name) const { return m_directory.filePath(name); }

    // The marker text for a file that cannot be opened makes a missing file differ from an empty
    // one in a comparison.
    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

private:
    QTemporaryDir m_directory;
};

TEST_F(PhpArraySave, WritesFileAndNamesFailures)
{
    const MessageCatalog catalog = catalogOf({ message(finished, "C", "a", "", { "b" }) });
    CatalogIoOptions options;
    ASSERT_TRUE(savePhpArrayFile(catalog, path("de.phm.php"), options));
    EXPECT_TRUE(options.diagnostics.isEmpty());
    // The two-step save must put the same bytes on disk as the writer puts into memory.
    EXPECT_EQ(write(catalog, false).toStdString(), readFile("de.phm.php").toStdString());

    // New options, so that the diagnostics hold only what this second save reports.
    CatalogIoOptions missing;
    // The subdirectory does not exist, and the save must neither create it nor fail silently: the
    // message carries the full target path and the system's reason.
    const QString name = path("missing/de.phm.php");
    EXPECT_FALSE(savePhpArrayFile(catalog, name, missing));
    EXPECT_EQ(("Cannot create " + name + ": No such file or directory").toStdString(),
        missing.diagnosticText().toStdString());
}

// The file size limit makes the real file system refuse the write in the
// middle of the file (for root too); the earlier file must stay as it was.
TEST_F(PhpArraySave, FailedWriteKeepsEarlierFile)
{
    const MessageCatalog small = catalogOf({ message(finished, "C", "a", "", { "b" }) });
    CatalogIoOptions options;
    ASSERT_TRUE(savePhpArrayFile(small, path("de.phm.php"), options));
    // Read back from disk before the failing save, as the state that must survive it.
    const QByteArray earlier = readFile("de.phm.php");

    QList<CatalogMessage> messages;
    // Each line of the table takes at least 30 bytes, which makes over 600,000 bytes and exceeds
    // the limit set below many times over.
    for (int i = 0; i < 20000; ++i) {
        messages.append(message(finished, "Context", QStringLiteral("Message %1").arg(i), "",
            { QStringLiteral("Nachricht %1").arg(i) }));
    }
    const MessageCatalog large = catalogOf(messages);

    rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // A copy, so the hard limit stays as it is; a process without privileges may raise its soft
    // limit again only up to the hard one.
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(64) * 1024;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error that the save can report. This has to happen
    // before the limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    CatalogIoOptions failing;
    // The result is only stored here and checked after both settings are restored, because the
    // limit would also apply to any file the test program itself writes, such as a log of its
    // results.
    const bool savedOk = savePhpArrayFile(large, path("de.phm.php"), failing);
    // Limit first, handler second: the signal stays ignored for as long as the low limit is in
    // force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(savedOk);
    EXPECT_EQ(("Cannot write " + path("de.phm.php") + ": File too large").toStdString(),
        failing.diagnosticText().toStdString());
    EXPECT_EQ(earlier.toStdString(), readFile("de.phm.php").toStdString());
    // Hidden files are listed too, so a partly written temporary file left in the directory would
    // fail the test.
    EXPECT_EQ(QStringList { "de.phm.php" }, QDir(path(".")).entryList(QDir::Files | QDir::Hidden));
}

} // namespace
