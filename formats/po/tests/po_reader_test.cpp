// SPDX-License-Identifier: Apache-2.0
// The PO reader on what other tools write (gettext's xgettext, msgmerge,
// msginit and msgcat, Poedit, Translate Toolkit) and on bad input.
#include "catalog/catalog_io_options.h"
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"
#include "formats/po/po_reader.h"
#include "tests/support/catalog_dump.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// What one read gave, as std::string so that GoogleTest prints it readably. The diagnostics matter
// on success too: the truncation test requires them to be empty then.
struct ReadResult {
    bool ok = false;
    std::string dump;
    std::string diagnostics;
};

// Reads the bytes from memory and turns the catalogue into text, attributes first and then the
// messages, so that a test can compare everything in one string.
ReadResult readBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened; QBuffer ignores setData on an open buffer.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    MessageCatalog catalog;
    CatalogIoOptions options;
    // No such file is opened; the name only appears in diagnostics, as in "Missing string at
    // de.po:2".
    options.inputFileName = QStringLiteral("de.po");
    ReadResult result;
    result.ok = readPoFile(catalog, buffer, options);
    result.dump
        = (dumpAttributes(catalog) + QLatin1Char('\n') + dumpMessages(catalog)).toStdString();
    result.diagnostics = options.diagnosticText().toStdString();
    return result;
}

struct ReadRow {
    const char *name;
    QByteArray input;
    // The complete dump, not a part of it, so a field that turns up unexpectedly fails the row as
    // well.
    const char *expected;
};

TEST(PoReader, ReadsWhatOtherToolsWrite)
{
    // In the expected dumps a message line holds the context, the source text, a field that is
    // empty in these rows, the state, the translations in brackets and the locations, then named
    // fields. "[,]" is two empty plural forms, and -1 is the line of a reference without one. A
    // live fuzzy entry with a translation becomes unfinished and loses the flag; without a
    // translation, or when obsolete, it keeps "fuzzy" in po-flags. Header fields that the writer
    // makes itself, such as Plural-Forms, are not repeated in po-header.
    const ReadRow rows[] = {
        { "xgettext template: fuzzy header with placeholders, flags, plural, extracted comments",
            "# SOME DESCRIPTIVE TITLE.\n"
            "# This file is distributed under the same license as the PACKAGE package.\n"
            "#\n"
            "#, fuzzy\n"
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Project-Id-Version: PACKAGE VERSION\\n\"\n"
            "\"POT-Creation-Date: 2024-01-01 00:00+0000\\n\"\n"
            "\"Language: \\n\"\n"
            "\"MIME-Version: 1.0\\n\"\n"
            "\"Content-Type: text/plain; charset=CHARSET\\n\"\n"
            "\"Content-Transfer-Encoding: 8bit\\n\"\n"
            "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n"
            "\n"
            "#. TRANSLATORS: the shop's name\n"
            "#: src/a.php:12 src/b.php:3\n"
            "#, php-format\n"
            "msgctxt \"Page\"\n"
            "msgid \"Welcome to %s\"\n"
            "msgstr \"\"\n"
            "\n"
            "#: src/a.php:20\n"
            "msgid \"One file\"\n"
            "msgid_plural \"%d files\"\n"
            "msgstr[0] \"\"\n"
            "msgstr[1] \"\"\n",
            "target= source= codec=ISO-8859-1 locations=2 extras={po-header=Project-Id-Version: "
            "PACKAGE VERSION\nPOT-Creation-Date: 2024-01-01 00:00+0000\n,po-header-comment=SOME "
            "DESCRIPTIVE TITLE.\nThis file is distributed under the same license as the PACKAGE "
            "package.\n,po-header-flags=fuzzy}\n"
            "Page|Welcome to %s||unfinished|[]|src/a.php:12 src/b.php:3 extracomment=TRANSLATORS: "
            "the shop's name extras={po-flags=php-format}\n"
            "|One file||unfinished|[,]|src/a.php:20 extras={po-msgid_plural=%d files} plural\n" },
        { "msgmerge: fuzzy with previous strings, obsolete entries with context and previous",
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Language: de\\n\"\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\n"
            "#: a.php:3\n"
            "#, fuzzy\n"
            "#| msgctxt \"Old\"\n"
            "#| msgid \"Save the file\"\n"
            "msgctxt \"New\"\n"
            "msgid \"Save the files\"\n"
            "msgstr \"Datei speichern\"\n"
            "\n"
            "#~ msgctxt \"Gone\"\n"
            "#~ msgid \"Removed\"\n"
            "#~ msgstr \"Entfernt\"\n"
            "\n"
            "#, fuzzy\n"
            "#~| msgid \"Olde\"\n"
            "#~ msgid \"Older\"\n"
            "#~ msgstr \"\"\n"
            "#~ \"Älter\"\n",
            "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
            "New|Save the files||unfinished|[Datei speichern]|a.php:3 old=Save the file "
            "extras={po-previous-msgctxt=Old}\n"
            "Gone|Removed||obsolete|[Entfernt]|\n"
            "|Older||obsolete|[Älter]| old=Olde extras={po-flags=fuzzy}\n" },
        { "every escape, strings over several lines, CRLF and a byte-order mark",
            "\xEF\xBB\xBFmsgid \"a\\\"b\\\\c\\t\\n\"\r\n"
            "\"\\a\\b\\f\\v\\r\\101\\x42\\?\\'\"  \"joined\"\r\n"
            "msgstr \"\"\r\n"
            "   \"x\\n\"\r\n"
            "\"y\"\r\n",
            "target= source= codec=ISO-8859-1 locations=0 extras={}\n"
            "|a\"b\\c\t\n\a\b\f\v\rAB?'joined||finished|[x\ny]|\n" },
        { "ISO-8859-1 file, Poedit header fields, a reference without line",
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Language: fr\\n\"\n"
            "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
            "\"X-Generator: Poedit 3.4\\n\"\n"
            "\"X-Source-Language: en\\n\"\n"
            "\n"
            "# Translator: check\n"
            "#: lib/x.php src/y.php:2\n"
            "msgid \"caf\xE9\"\n"
            "msgstr \"caf\xE9\"\n",
            "target=fr source=en codec=ISO-8859-1 locations=2 extras={po-header=X-Generator: "
            "Poedit 3.4\n}\n"
            "|café||finished|[café]|lib/x.php:-1 src/y.php:2 translatorcomment=Translator: "
            "check\n" },
        { "no header; a name between isolates; fuzzy without translation kept as a flag",
            "#: \xE2\x81\xA8my file.php\xE2\x81\xA9:7\n"
            "#, fuzzy, c-format\n"
            "msgid \"%d\"\n"
            "msgstr \"\"\n",
            "target= source= codec=ISO-8859-1 locations=2 extras={}\n"
            "|%d||unfinished|[]|my file.php:7 extras={po-flags=fuzzy, c-format}\n" },
    };
    for (const ReadRow &row : rows) {
        const ReadResult result = readBytes(row.input);
        // EXPECT lets the remaining rows run after a failure; the row's name and the diagnostics
        // tell which input went wrong.
        EXPECT_TRUE(result.ok) << row.name << "\n" << result.diagnostics;
        EXPECT_EQ(row.expected, result.dump) << row.name;
    }
}

// An input that has to be refused, with the whole text of the diagnostics it must give.
struct BadRow {
    QByteArray input;
    const char *diagnostic;
};

TEST(PoReader, BadInputNamesFileAndLine)
{
    const BadRow rows[] = {
        { "msgid \"a\nmsgstr \"\"\n", "Unterminated string at de.po:1" },
        { "msgid \"a\\q\"\nmsgstr \"\"\n", "Invalid escape sequence \\q at de.po:1" },
        { "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"\"\n", "Missing msgstr at de.po:3" },
        { "msgid \"a\"\n", "Missing msgstr at de.po:2" },
        { "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[1] \"\"\n",
            "Unexpected 'msgstr[1]' at de.po:3" },
        { "msgid \"a\"\nmsgstr \"\"\nmsgid_plural \"b\"\n",
            "Unexpected 'msgid_plural' at de.po:3" },
        { "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr \"\"\n", "Unexpected 'msgstr' at de.po:3" },
        { "msgid \"a\"\nmsgstr \"\" x\n", "Unexpected text after the string at de.po:2" },
        { "msgid \"a\"\nmsgstr\n", "Missing string at de.po:2" },
        { "\"a\"\n", "Unexpected string at de.po:1" },
        { "msgctxt \"c\"\n\nmsgctxt \"d\"\n", "Unexpected 'msgctxt' at de.po:3" },
        { "msgctxt \"c\"\n", "Missing msgid at de.po:2" },
        { "msgid \"a\"\nmsgstr[x] \"\"\n", "Invalid keyword 'msgstr[x]' at de.po:2" },
        { "hello\n", "Unexpected 'hello' at de.po:1" },
        { "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH\\n\"\n",
            "Unknown charset 'NO-SUCH' at de.po:2" },
    };
    for (const BadRow &row : rows) {
        const ReadResult result = readBytes(row.input);
        EXPECT_FALSE(result.ok) << row.input.constData();
        // The comparison is exact, so a second diagnostic after the first would fail the row.
        EXPECT_EQ(row.diagnostic, result.diagnostics) << row.input.constData();
    }
}

// Every prefix of a file that uses every construct reads without a crash or
// a hang, and fails only with a diagnostic.
TEST(PoReader, TruncatedFilesFailCleanly)
{
    // Cuts fall inside keywords, strings and the escapes \x41 and \101 as well as between lines. A
    // new construct of the reader should be added here to be covered.
    const QByteArray file = "# c\n#. e\n#: a.php:1\n#, fuzzy\n#| msgctxt \"o\"\n#| msgid \"p\"\n"
                            "msgctxt \"c\"\nmsgid \"a\\n\"\n\"b\"\nmsgid_plural \"x\"\n"
                            "msgstr[0] \"y\\x41\\101\"\nmsgstr[1] \"z\"\n\n#~ msgid \"q\"\n"
                            "#~ msgstr \"r\"\n";
    // Both ends count: length 0 is the empty file, and the full size is the file without a cut.
    for (qsizetype length = 0; length <= file.size(); ++length) {
        const ReadResult result = readBytes(file.first(length));
        // Either result is accepted for a prefix, as one that ends after a complete entry may be
        // valid. What fails is a refusal without a diagnostic, or a diagnostic on a read that
        // reports success.
        EXPECT_EQ(result.ok, result.diagnostics.empty()) << length;
    }
}

TEST(PoReader, RegisteredAsPoAndPot)
{
    for (const char *format : { "po", "pot" }) {
        const FormatHandler *handler = findFormatHandler(QLatin1String(format));
        // ASSERT, because the next line dereferences the handler. Both formats must name the same
        // loader; the difference between translations and template matters only for writing.
        ASSERT_NE(handler, nullptr) << format;
        EXPECT_EQ(handler->loader, &readPoFile) << format;
    }
    // With "auto" the suffix decides. The .pot case makes sure that the longer suffix is not taken
    // for .po, with which it begins.
    EXPECT_EQ(formatForFileName(QStringLiteral("de.po"), QStringLiteral("auto")), "po");
    EXPECT_EQ(formatForFileName(QStringLiteral("shop.pot"), QStringLiteral("auto")), "pot");
}

} // namespace
