// SPDX-License-Identifier: Apache-2.0
// Round trips through the TS writer and reader (catalogue -> document ->
// catalogue, and document -> catalogue -> the same document), and the TS
// entries of the format registry used through MessageCatalog::load and save.
#include "formats/ts/tests/ts_sample_catalogues.h"

#include "catalog/format_registry.h"
#include "formats/ts/ts_format.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace tstest;

// The catalogue as the reader gives it back: file names relative to dir.
MessageCatalog withRelativeLocations(const MessageCatalog &catalog, const QDir &dir)
{
    // Starts from a full copy so that languages, codec, extras and location style stay as they
    // were; the loop below replaces just the messages.
    MessageCatalog result = catalog;
    QList<CatalogMessage> messages;
    for (CatalogMessage message : catalog.messages()) {
        SourceLocationList locations;
        for (SourceLocation location : message.allLocations()) {
            // With dir /p/ts, /p/src/main.php becomes ../src/main.php and /elsewhere/z.php becomes
            // ../../elsewhere/z.php. QDir hands back a name that is already relative, such as
            // relative/y.php, without resolving it against dir.
            location.fileName = dir.relativeFilePath(location.fileName);
            locations.append(location);
        }
        message.setLocations(locations);
        messages.append(message);
    }
    result.setMessages(messages);
    return result;
}

// Reads through readTsFile with default options, so file names stay as the document spells them. A
// failed read is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
// value; the caller then goes on with whatever was read.
MessageCatalog readBack(const QByteArray &document)
{
    MessageCatalog catalog;
    QBuffer buffer;
    // The data has to be set before open(), since QBuffer refuses setData while it is open.
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    CatalogIoOptions options;
    EXPECT_TRUE(readTsFile(catalog, buffer, options)) << options.diagnosticText().toStdString();
    return catalog;
}

TEST(TsRoundTrip, Version20KeepsEveryField)
{
    for (const LocationStyle style : { LocationStyle::Relative, LocationStyle::Absolute }) {
        const MessageCatalog original = richCatalogue(style);
        CatalogIoOptions options;
        options.outputDir = QDir(QStringLiteral("/p/ts"));
        // Starts out false, so a write that never reports success fails the check below.
        bool ok = false;
        const QByteArray document = writeDocument(original, options, TsVersion::Ts20, &ok);
        EXPECT_TRUE(ok) << options.diagnosticText().toStdString();

        // The document names files relative to outputDir, so the original with its /p/... names
        // would differ from what is read even when nothing was lost.
        const MessageCatalog expected = withRelativeLocations(original, options.outputDir);
        const MessageCatalog back = readBack(document);
        // The dumps are compared in order. That works because richCatalogue keeps the messages of
        // a context together, so grouping them by context moves none.
        EXPECT_EQ(dumpMessages(back), dumpMessages(expected)) << document.toStdString();
        EXPECT_EQ(dumpAttributes(back), dumpAttributes(expected));
    }
}

TEST(TsRoundTrip, Version11KeepsWhat11Keeps)
{
    CatalogIoOptions options;
    options.outputDir = QDir(QStringLiteral("/p/ts"));
    const QByteArray document = writeDocument(legacyCatalogue(), options, TsVersion::Ts11);
    const MessageCatalog back = readBack(document);
    // No source language, extras, old texts or extra comments; the message
    // that is both UTF-8 and not comes back as two; the left-out obsolete
    // message does not come back.
    EXPECT_EQ(dumpMessages(back),
        u16(u"Caf\u00e9|\u00c9diter||finished|[Modifier]|../src/a.php:3 utf8\n"
            u"Caf\u00e9|\u00c9diter||finished|[Modifier]|../src/a.php:3\n"
            u"Caf\u00e9|R\u00e9sum\u00e9 & co|na\u00efve|unfinished|[CV\u2762C]|"
            u"../src/a.php:9 ../src/b.php:1 id=m2 userdata=u<d>\n"
            u"\u00dcbersicht|\u00dcn\u00efcode||finished|[un,deux]| plural\n"));
    // legacyCatalogue sets the source language en and a po-header extra, and both come back empty.
    // It selects no codec, so ISO-8859-1 here is the default.
    EXPECT_EQ(dumpAttributes(back), "target=fr source= codec=ISO-8859-1 locations=2 extras={}");
}

// Every character survives in every text field and in the context, whatever
// the version: U+0000 and the other control characters, a carriage return,
// the non-characters and lone surrogates, markup characters.
TEST(TsRoundTrip, EveryCharacterOfATextReadsBack)
{
    QString odd = u16(u"a\u0001\u001b\t\n\r&<>\"'\ufffe\uffff\u00e9\u20ac");
    odd += QChar(0);
    odd += QChar(0xD800);
    // The x keeps the two surrogates apart. Side by side, 0xD800 and 0xDC00 would form the valid
    // character U+10000, and no lone surrogate would be tested.
    odd += QStringLiteral("x");
    odd += QChar(0xDC00);
    for (const TsVersion version : { TsVersion::Ts20, TsVersion::Ts11 }) {
        MessageCatalog catalog;
        catalog.setLocationStyle(LocationStyle::Omitted);
        // Each field gets its own ending (none for the source, c for the comment, u for the user
        // data, t for the translation), so two fields swapped on the way show up in the dump.
        CatalogMessage message(u16(u"Ctx \t\r\n\u20ac&<") + odd, odd, odd + QStringLiteral("c"),
            odd + QStringLiteral("u"), QString(), -1, { odd + QStringLiteral("t") });
        // The id gets tab, line ends, an ampersand and a quote, but not the control characters,
        // U+0000 or surrogates of odd; this test promises nothing about those in an id.
        message.setId(u16(u"id\t\r\n&\""));
        // The euro sign does not fit the default ISO-8859-1, so TS 1.1 writes this message as
        // UTF-8 in any case. Without the flag set here, the message read back would carry a mark
        // that the original lacks.
        message.setUtf8(true);
        // TS 1.1 does not keep these fields, as Version11KeepsWhat11Keeps shows; set for both
        // versions, they would make the 1.1 comparison fail.
        if (version == TsVersion::Ts20) {
            message.setOldSourceText(odd + QStringLiteral("o"));
            message.setOldComment(odd + QStringLiteral("oc"));
            message.setExtraComment(odd + QStringLiteral("e"));
            message.setTranslatorComment(odd + QStringLiteral("tc"));
            message.setExtra(QStringLiteral("key"), odd + QStringLiteral("x"));
        }
        catalog.append(message);
        CatalogIoOptions options;
        bool ok = false;
        const QByteArray document = writeDocument(catalog, options, version, &ok);
        EXPECT_TRUE(ok) << options.diagnosticText().toStdString();
        // No message has a location, so the original can be compared directly, without
        // withRelativeLocations.
        EXPECT_EQ(dumpMessages(readBack(document)), dumpMessages(catalog))
            << shownDocument(document);
    }
}

// Contexts and texts with control characters and U+0000, written and read
// again by both readers (readDocument compares them): the same catalogue,
// taken by the fast path, and written again the same bytes; as TS 2.0, as a
// TS 1.1 UTF-8 message and as a TS 1.1 message in the legacy codec's form.
TEST(TsRoundTrip, ControlCharactersInContextsAndTextsReadBack)
{
    // A string of length one that holds U+0000, not an empty string. The row that uses it as the
    // whole context checks that the two are told apart.
    const QString nul(QChar(0));
    const struct {
        const char *what;
        QString context;
        QString source;
        QString translation;
    } rows[] = {
        { "control character in a context", u16(u"C\u000fN"), QStringLiteral("E"),
            QStringLiteral("F") },
        { "U+0000 in a source text", QString(), QStringLiteral("a") + nul + QStringLiteral("b"),
            QStringLiteral("c") + nul },
        { "context of nothing but U+0000", nul, nul, nul },
        { "every control character", QStringLiteral("K") + u16(u"\u0001\u0008\u000b\u001f") + nul,
            u16(u"\u0001\u0002\u0003\u0004\u0005\u0006\u0007\u0008\u000b\u000c\u000e\u000f")
                + u16(u"\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a")
                + u16(u"\u001b\u001c\u001d\u001e\u001f\t\n\r"),
            u16(u"\u001b[0m") },
        { "non-characters in a context", u16(u"\ufffe\uffff"), QStringLiteral("s"), QString() },
        { "lone surrogate in a context", QString(QChar(0xDC00)) + nul, QStringLiteral("s"),
            QStringLiteral("t") },
    };
    // Six rows in three forms make 18 documents. The flag matters for TS 1.1, where it selects
    // between the UTF-8 form and the form of the file's codec.
    const struct {
        TsVersion version;
        bool utf8;
    } forms[]
        = { { TsVersion::Ts20, false }, { TsVersion::Ts11, true }, { TsVersion::Ts11, false } };
    for (const auto &row : rows) {
        for (const auto &form : forms) {
            MessageCatalog catalog;
            catalog.setTargetLanguage(QStringLiteral("de"));
            // The braces make a list of one translation even where the row's text is empty, so
            // that row expects one empty translation back and not an empty list.
            CatalogMessage message = sampleMessage(
                row.context, row.source, { row.translation }, MessageState::Finished);
            message.setUtf8(form.utf8);
            catalog.append(message);
            CatalogIoOptions options;
            bool ok = false;
            const QByteArray document = writeDocument(catalog, options, form.version, &ok);
            const std::string shown = std::string(row.what) + " " + shownDocument(document);
            EXPECT_TRUE(ok) << shown << options.diagnosticText().toStdString();
            // Supplies the outcome, the diagnostics and whether the fast path was taken; the
            // catalogue examined below comes from a separate readBack of the same bytes.
            const ReadResult result = readDocument(document);
            EXPECT_TRUE(result.ok) << shown << result.diagnostics.toStdString();
            EXPECT_TRUE(result.fast) << shown;
            const MessageCatalog back = readBack(document);
            // ASSERT, because messageAt(0) needs a message to exist. It leaves the whole test, so
            // a failure here also skips the remaining rows and forms.
            ASSERT_EQ(back.messageCount(), 1) << shown;
            EXPECT_EQ(back.messageAt(0).context(), row.context) << shown;
            EXPECT_EQ(back.messageAt(0).sourceText(), row.source) << shown;
            EXPECT_EQ(back.messageAt(0).translations(), QStringList { row.translation }) << shown;
            CatalogIoOptions again;
            // Comparing bytes also catches what the three checks above leave out, such as a UTF-8
            // mark that changes how the message is written. The new options object keeps
            // diagnostics of the first write out of the second.
            EXPECT_EQ(firstDifference(document, writeDocument(back, again, form.version)), "")
                << shown;
        }
    }
}

// TS 1.1: a message whose texts the file's codec cannot carry is written as
// UTF-8, so that it reads back unchanged and a rewrite changes nothing; what
// the codec carries keeps the legacy form.
TEST(TsRoundTrip, Version11MarksWhatTheCodecCannotCarry)
{
    // marked is the expected outcome: true where the writer has to turn to UTF-8 although the
    // message did not ask for it.
    const struct {
        const char *codec;
        QString context;
        QString source;
        bool marked;
    } rows[] = {
        { "ISO-8859-1", QStringLiteral("Shop"),
            u16(u"Gr\u00fc\u00dfe \u2014 \u041f\u0440\u0438 \u20ac"), true },
        { "ISO-8859-1", QStringLiteral("Shop"), u16(u"Gr\u00fc\u00dfe"), false },
        { "ISO-8859-1", u16(u"\u041f\u0440\u0438"), QStringLiteral("plain"), true },
        // The codec has these letters, but as bytes that read back as others.
        { "windows-1251", QStringLiteral("Shop"), u16(u"\u041f\u0440\u0438"), true },
        { "windows-1251", QStringLiteral("Shop"), QStringLiteral("plain"), false },
    };
    for (const auto &row : rows) {
        MessageCatalog catalog;
        catalog.selectCodec(row.codec);
        CatalogMessage message(row.context, row.source, QString(), QString(), QString(), -1,
            { QStringLiteral("fertig") });
        message.setType(MessageState::Finished);
        catalog.append(message);
        // Both UTF-8 and not: written twice only when the codec carries it.
        CatalogMessage both = message;
        // The added 2 gives the second message a source text of its own, so it cannot be taken for
        // a duplicate of the first in the same context.
        both.setSourceText(row.source + QStringLiteral("2"));
        both.setUtf8(true);
        both.setAlsoNonUtf8(true);
        catalog.append(both);
        CatalogIoOptions options;
        const QByteArray document = writeDocument(catalog, options, TsVersion::Ts11);
        const MessageCatalog back = readBack(document);
        const std::string shown = row.source.toStdString() + " " + row.codec;
        // When the codec carries the texts, the first message comes back once and the second
        // twice, 1 + 2 = 3. When it does not, the second is written just as UTF-8, which leaves 1
        // + 1 = 2.
        ASSERT_EQ(back.messageCount(), row.marked ? 2 : 3) << shown;
        EXPECT_EQ(back.messageAt(0).sourceText(), row.source) << shown;
        EXPECT_EQ(back.messageAt(0).context(), row.context) << shown;
        // The flag was never set on this message, so a true value can come only from the writer's
        // check of the codec. In the third row the source is plain ASCII and the context alone is
        // Cyrillic, so the check has to cover the context too.
        EXPECT_EQ(back.messageAt(0).isUtf8(), row.marked) << shown;
        EXPECT_EQ(back.messageAt(1).sourceText(), both.sourceText()) << shown;
        EXPECT_EQ(back.messageAt(0).type(), MessageState::Finished) << shown;
        CatalogIoOptions again;
        EXPECT_EQ(firstDifference(document, writeDocument(back, again, TsVersion::Ts11)), "")
            << shown;
    }
}

// Compares bytes rather than dumps, so layout, escaping and the order of elements count as well.
// The stored files cover both versions; the generated documents add both location styles for TS
// 2.0.
TEST(TsRoundTrip, DocumentsReadAndWrittenAgainAreUnchanged)
{
    const struct {
        const char *file;
        TsVersion version;
    } rows[]
        = { { "worked_example_v20.ts", TsVersion::Ts20 }, { "legacy_v11.ts", TsVersion::Ts11 } };
    for (const auto &row : rows) {
        const QByteArray document = readDataFile(row.file);
        const MessageCatalog catalog = readBack(document);
        CatalogIoOptions options;
        // The files name their locations relative to the TS file already.
        const QByteArray again = writeDocument(catalog, options, row.version);
        EXPECT_EQ(firstDifference(document, again), "") << row.file;
    }
    for (const LocationStyle style : { LocationStyle::Relative, LocationStyle::Absolute }) {
        CatalogIoOptions options;
        options.outputDir = QDir(QStringLiteral("/p/ts"));
        const QByteArray document = writeDocument(richCatalogue(style), options, TsVersion::Ts20);
        CatalogIoOptions again;
        // The names read back are already relative to /p/ts. Keeping the same directory makes the
        // second write start from the same conditions as the first.
        again.outputDir = options.outputDir;
        EXPECT_EQ(
            firstDifference(document, writeDocument(readBack(document), again, TsVersion::Ts20)),
            "");
    }
}

// A location without a line is written alike in both forms; as the last of a
// document it must not turn an absolute document into a relative one.
TEST(TsRoundTrip, LastLocationWithoutLineKeepsTheStyle)
{
    for (const LocationStyle style : { LocationStyle::Relative, LocationStyle::Absolute }) {
        MessageCatalog catalog;
        catalog.setLocationStyle(style);
        CatalogMessage first = sampleMessage(QStringLiteral("C"), QStringLiteral("a"),
            { QStringLiteral("A") }, MessageState::Finished);
        // The one location with a line number, and so the one from which a reader can tell the two
        // styles apart.
        first.addLocation(QStringLiteral("/p/src/a.php"), 3);
        CatalogMessage second = sampleMessage(QStringLiteral("C"), QStringLiteral("b"),
            { QStringLiteral("B") }, MessageState::Finished);
        // The line -1 stands for no line. Both messages share context C and are appended in this
        // order, so this location is the last of the document.
        second.addLocation(QStringLiteral("/p/src/a.php"), -1);
        catalog.append(first);
        catalog.append(second);
        CatalogIoOptions options;
        options.outputDir = QDir(QStringLiteral("/p/ts"));
        const QByteArray document = writeDocument(catalog, options, TsVersion::Ts20);
        const MessageCatalog back = readBack(document);
        // A wrong style would not show in the file names or texts, so it is checked directly; the
        // rewrite below then shows that the line numbers also keep their form.
        EXPECT_EQ(back.locationStyle(), style) << document.toStdString();
        CatalogIoOptions again;
        again.outputDir = options.outputDir;
        EXPECT_EQ(firstDifference(document, writeDocument(back, again, TsVersion::Ts20)), "");
    }
}

TEST(TsRoundTrip, LargeCatalogueAcrossBufferFlushes)
{
    MessageCatalog original;
    original.setLocationStyle(LocationStyle::Relative);
    for (int i = 0; i < 20000; ++i) {
        // Messages 0, 37, 74 and so on share a context but are appended with 36 others between
        // them, so the writer has to gather each context from the whole catalogue. The running
        // number in the source text keeps the messages distinct.
        CatalogMessage message = sampleMessage(QStringLiteral("Context %1").arg(i % 37),
            QStringLiteral("Message \u00e9 %1 & more").arg(i),
            { QStringLiteral("\U0001F600 %1").arg(i) }, MessageState::Unfinished);
        message.addLocation(QStringLiteral("src/file%1.php").arg(i % 11), 1 + i % 500);
        original.append(message);
    }
    CatalogIoOptions options;
    const QByteArray document = writeDocument(original, options, TsVersion::Ts20);
    // 2 << 20 is 2,097,152 bytes, about 105 for each of the 20000 messages. This guards the
    // purpose of the test: a much smaller document might fit a buffer without a flush. The
    // accented letter and the emoji take two and four bytes in UTF-8, so a flush can also fall
    // inside a character.
    EXPECT_GT(document.size(), 2 << 20);
    const MessageCatalog back = readBack(document);
    // Grouping by context reorders; compare as sorted lines.
    QStringList want = dumpMessages(original).split(QLatin1Char('\n'));
    QStringList got = dumpMessages(back).split(QLatin1Char('\n'));
    // Sorting gives up the order but not the count, so a message that was lost, doubled or changed
    // still makes the lists differ.
    want.sort();
    got.sort();
    EXPECT_EQ(got, want);
}

class TsRegistry : public ::testing::Test {
protected:
    // Runs once before the first test of the suite rather than before each, so both tests use the
    // same registered entries and neither relies on the other having run.
    static void SetUpTestSuite() { registerTsFormats(); }
};

TEST_F(TsRegistry, RegistersThreeEntries)
{
    QStringList entries;
    for (const FormatHandler &handler : formatHandlers()) {
        // The fields are extension, description, whether the loader is readTsFile, whether a saver
        // is set, file kind and priority. The saver is tested just for presence; which version it
        // writes is checked by SaveAndLoadByExtension.
        entries.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                           .arg(handler.extension, handler.description)
                           .arg(handler.loader == readTsFile)
                           .arg(handler.saver != nullptr)
                           .arg(int(handler.fileKind))
                           .arg(handler.priority));
    }
    // Compares the whole registry, order included. Another format registered in the same test
    // program would add an entry and fail this test.
    EXPECT_EQ(entries,
        (QStringList {
            QStringLiteral("ts11|Qt translation sources (format 1.1)|1|1|1|-1"),
            QStringLiteral("ts20|Qt translation sources (format 2.0)|1|1|1|-1"),
            QStringLiteral("ts|Qt translation sources (latest format)|1|1|1|0"),
        }));
}

TEST_F(TsRegistry, SaveAndLoadByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The source file is never created; the test needs just a name that lies beside the ts
    // directory.
    const QString sourceFile = dir.filePath(QStringLiteral("src/page.php"));
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("de"));
    catalog.setSourceLanguage(QStringLiteral("en"));
    catalog.setLocationStyle(LocationStyle::Relative);
    CatalogMessage message = sampleMessage(QStringLiteral("C"), QStringLiteral("Hello"),
        { QStringLiteral("Hallo") }, MessageState::Finished);
    message.addLocation(sourceFile, 4);
    catalog.append(message);

    // The upper-case TS11 checks that the extension is matched without regard to case. Its tag has
    // no sourcelanguage, although the catalogue sets one, because TS 1.1 does not keep it.
    const struct {
        const char *name;
        const char *versionTag;
    } rows[] = { { "ts/de.ts", "<TS version=\"2.0\" language=\"de\" sourcelanguage=\"en\">" },
        { "ts/de.ts20", "<TS version=\"2.0\" language=\"de\" sourcelanguage=\"en\">" },
        { "ts/de.TS11", "<TS version=\"1.1\" language=\"de\">" } };
    // Has to come before the first save, as opening a file for writing does not create its
    // directory.
    QDir(dir.path()).mkpath(QStringLiteral("ts"));
    for (const auto &row : rows) {
        const QString fileName = dir.filePath(QLatin1String(row.name));
        // outputDir is left unset. The ../src/page.php expected below therefore shows that save
        // takes the directory from the file name.
        CatalogIoOptions saveOptions;
        ASSERT_TRUE(catalog.save(fileName, saveOptions, QStringLiteral("auto")))
            << saveOptions.diagnosticText().toStdString();
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray document = file.readAll();
        EXPECT_TRUE(document.contains(row.versionTag)) << row.name;
        EXPECT_TRUE(document.contains("<location filename=\"../src/page.php\" line=\"+4\"/>"))
            << row.name;

        MessageCatalog loaded;
        CatalogIoOptions loadOptions;
        ASSERT_TRUE(loaded.load(fileName, loadOptions, QStringLiteral("auto")))
            << loadOptions.diagnosticText().toStdString();
        EXPECT_EQ(dumpMessages(loaded), "C|Hello||finished|[Hallo]|../src/page.php:4\n")
            << row.name;
    }
}

} // namespace
