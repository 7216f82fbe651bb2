// SPDX-License-Identifier: Apache-2.0
// Tests of the TS writer: the worked example and a 1.1 document as golden
// files, and the documented edge cases as whole small documents.
#include "formats/ts/tests/ts_sample_catalogues.h"
#include "formats/ts/ts_settings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tstest;

// Opening lines shared by the expected 2.0 documents that carry no language. The language
// attributes belong inside the TS tag, so a row that expects one spells out all three lines
// instead of using this constant.
const QByteArray head20 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                          "<TS version=\"2.0\">\n";
const QByteArray head11 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                          "<TS version=\"1.1\">\n";

// Builds the options most tests write with. The output directory is what location file names are
// made relative to: with "/p", a location in "/p/src/x.php" is written as "src/x.php". By default
// contexts stay in the order of their first message; pass true to sort them.
CatalogIoOptions optionsFor(const char *outputDir, bool sortByContext = false)
{
    CatalogIoOptions options;
    options.outputDir = QDir(QLatin1String(outputDir));
    // The empty first member is the list of patterns for extra keys to leave out, so nothing is
    // omitted by pattern here. The row on omitted keys replaces the whole settings object to fill
    // it.
    options.setFormatSettings(TsSettings { {}, sortByContext });
    return options;
}

TEST(TsWriter, WorkedExampleGolden)
{
    // Sorting by context is switched on here, unlike in the other tests that use optionsFor.
    CatalogIoOptions options = optionsFor("/p/ts", true);
    bool ok = false;
    const QByteArray document
        = writeDocument(workedExampleCatalogue(), options, TsVersion::Ts20, &ok);
    EXPECT_TRUE(ok);
    // A successful result is not enough: a write that succeeds but leaves a diagnostic fails the
    // test too.
    EXPECT_EQ(options.diagnosticText(), QString());
    EXPECT_EQ(firstDifference(readDataFile("worked_example_v20.ts"), document), "");
}

TEST(TsWriter, Version11Golden)
{
    CatalogIoOptions options = optionsFor("/p/ts");
    bool ok = false;
    const QByteArray document = writeDocument(legacyCatalogue(), options, TsVersion::Ts11, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(firstDifference(readDataFile("legacy_v11.ts"), document), "");
}

// One case of the Documents test. The catalogue reaches setUp empty and the options come from
// optionsFor("/p"); setUp may change both. The expected value is the complete document, including
// the final line feed, so a change in indentation or element order fails the row.
struct DocumentRow {
    const char *what;
    std::function<void(MessageCatalog &, CatalogIoOptions &)> setUp;
    TsVersion version;
    QByteArray expected;
};

// A finished message with exactly one translation. Even a null QString makes a list of one empty
// form, not an empty list. Context and source are read as UTF-8 up to the first zero byte, so a
// text holding U+0000 has to be built from QString parts with sampleMessage instead.
CatalogMessage finished(const char *context, const char *source, const QString &translation)
{
    return sampleMessage(QString::fromUtf8(context), QString::fromUtf8(source), { translation },
        MessageState::Finished);
}

TEST(TsWriter, Documents)
{
    const DocumentRow rows[] = {
        { "empty catalogue, language C",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // The language "C" counts as no language: the expected TS tag has neither a
                // language nor a source language attribute.
                catalog.setTargetLanguage(QStringLiteral("C"));
                catalog.setSourceLanguage(QStringLiteral("C"));
            },
            TsVersion::Ts20, head20 + "</TS>\n" },
        { "1.1 has no source language; attributes are escaped",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // The quote would end the attribute early if written raw, so it must come out as
                // &quot;. The source language set next leaves no trace in a 1.1 document.
                catalog.setTargetLanguage(QStringLiteral("a\"b"));
                catalog.setSourceLanguage(QStringLiteral("en"));
            },
            TsVersion::Ts11,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
            "<TS version=\"1.1\" language=\"a&quot;b\">\n</TS>\n" },
        { "codec UTF-8: defaultcodec, no UTF-8 marking",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // With UTF-8 as the codec, 1.1 names it in defaultcodec and writes the accented
                // letter as it is instead of as &#xe9;. The message is flagged both UTF-8 and
                // non-UTF-8, so it is written twice, and the two copies are identical because
                // neither needs a marker.
                catalog.selectCodec("UTF-8");
                // The omitted style must suppress the location added below; the expected document
                // has no location element.
                catalog.setLocationStyle(LocationStyle::Omitted);
                CatalogMessage message = finished("C", "\u00e9", QStringLiteral("x"));
                message.setUtf8(true);
                message.setAlsoNonUtf8(true);
                message.addLocation(QStringLiteral("a.php"), 1);
                catalog.append(message);
            },
            TsVersion::Ts11,
            head11
                + "<defaultcodec>UTF-8</defaultcodec>\n<context>\n    <name>C</name>\n"
                  "    <message>\n        <source>\xc3\xa9</source>\n"
                  "        <translation>x</translation>\n    </message>\n"
                  "    <message>\n        <source>\xc3\xa9</source>\n"
                  "        <translation>x</translation>\n    </message>\n</context>\n</TS>\n" },
        { "2.0 UTF-8 markers under another codec",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // Three flag combinations: both flags give utf8="both", the UTF-8 flag alone gives
                // utf8="true", and the non-UTF-8 flag alone gives no attribute. Unlike 1.1,
                // version 2.0 writes the doubly flagged message once and lets the marker carry the
                // difference.
                CatalogMessage both = finished("C", "a", QString());
                both.setUtf8(true);
                both.setAlsoNonUtf8(true);
                CatalogMessage only = finished("C", "b", QString());
                only.setUtf8(true);
                CatalogMessage other = finished("C", "c", QString());
                other.setAlsoNonUtf8(true);
                for (const CatalogMessage &message : { both, only, other })
                    catalog.append(message);
            },
            TsVersion::Ts20,
            head20
                + "<context>\n    <name>C</name>\n"
                  "    <message utf8=\"both\">\n        <source>a</source>\n"
                  "        <translation></translation>\n    </message>\n"
                  "    <message utf8=\"true\">\n        <source>b</source>\n"
                  "        <translation></translation>\n    </message>\n"
                  "    <message>\n        <source>c</source>\n"
                  "        <translation></translation>\n    </message>\n</context>\n</TS>\n" },
        { "length variants, a trailing separator gives an empty last variant",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // U+2762 separates length variants, so n separators give n + 1 variants. The two
                // here give "a", "b" and an empty one, which must be kept.
                catalog.append(finished("C", "s", QStringLiteral("a\u2762b\u2762")));
            },
            TsVersion::Ts20,
            head20
                + "<context>\n    <name>C</name>\n    <message>\n        <source>s</source>\n"
                  "        <translation variants=\"yes\">\n"
                  "            <lengthvariant>a</lengthvariant>\n"
                  "            <lengthvariant>b</lengthvariant>\n"
                  "            <lengthvariant></lengthvariant>\n"
                  "        </translation>\n    </message>\n</context>\n</TS>\n" },
        { "length variants in plural forms sit at indent 16",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                catalog.setTargetLanguage(QStringLiteral("ja"));
                // A leading separator gives an empty first variant. Japanese has one plural form,
                // so a single numerusform holds both variants, and the variants attribute sits on
                // that element rather than on translation.
                CatalogMessage message = finished("C", "s", QStringLiteral("\u2762x"));
                message.setPlural(true);
                catalog.append(message);
            },
            TsVersion::Ts20,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
            "<TS version=\"2.0\" language=\"ja\">\n"
            "<context>\n    <name>C</name>\n    <message numerus=\"yes\">\n"
            "        <source>s</source>\n        <translation>\n"
            "            <numerusform variants=\"yes\">\n"
            "                <lengthvariant></lengthvariant>\n"
            "                <lengthvariant>x</lengthvariant>\n"
            "            </numerusform>\n        </translation>\n    "
            "</message>\n</context>\n</TS>\n" },
        { "control characters; tab and line feed as they are, carriage return as a reference",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // An XML parser turns a raw carriage return and line feed pair into one line feed.
                // Writing the carriage return as &#xd; and the line feed as it is keeps both
                // characters.
                catalog.append(finished("C", "a\u0007b\tc\r\nd", QString()));
            },
            TsVersion::Ts20,
            head20
                + "<context>\n    <name>C</name>\n    <message>\n"
                  "        <source>a<byte value=\"x7\"/>b\tc&#xd;\nd</source>\n"
                  "        <translation></translation>\n    </message>\n</context>\n</TS>\n" },
        { "control characters and U+0000 in a context name and a source text, 1.1",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // The zero character is joined in as a QChar because a C string literal would end
                // there. It must neither cut the source after "a" nor make the translation count
                // as empty.
                catalog.append(sampleMessage(QStringLiteral("C\u000fN"),
                    QStringLiteral("a") + QChar(0) + QStringLiteral("b"), { QString(QChar(0)) },
                    MessageState::Finished));
            },
            TsVersion::Ts11,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"1.1\">\n"
            "<context>\n    <name>C<byte value=\"xf\"/>N</name>\n    <message>\n"
            "        <source>a<byte value=\"x0\"/>b</source>\n"
            "        <translation><byte value=\"x0\"/></translation>\n    </message>\n"
            "</context>\n</TS>\n" },
        { "relative form: a new file gets + and its line; a line -1 in the current file",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                catalog.setLocationStyle(LocationStyle::Relative);
                CatalogMessage first = finished("C", "a", QString());
                first.addLocation(QStringLiteral("/p/a.php"), 5);
                CatalogMessage second = finished("C", "b", QString());
                // The file is still a.php from the first message and -1 stands for no line, so
                // neither attribute is needed and a bare location element remains.
                second.addLocation(QStringLiteral("/p/a.php"), -1);
                second.addLocation(QStringLiteral("/q/b.php"), 3);
                second.addLocation(QStringLiteral("/q/b.php"), 1);
                catalog.append(first);
                catalog.append(second);
            },
            TsVersion::Ts20,
            head20
                + "<context>\n    <name>C</name>\n    <message>\n"
                  "        <location filename=\"a.php\" line=\"+5\"/>\n"
                  "        <source>a</source>\n        <translation></translation>\n"
                  "    </message>\n    <message>\n        <location/>\n"
                  "        <location filename=\"../q/b.php\" line=\"+3\"/>\n"
                  "        <location line=\"-2\"/>\n"
                  "        <source>b</source>\n        <translation></translation>\n"
                  "    </message>\n</context>\n</TS>\n" },
        { "absolute form, file names relative to the output directory",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // No location style is set, so this row also pins down that a new catalogue writes
                // absolute line numbers.
                CatalogMessage message = finished("C", "a", QString());
                message.addLocation(QStringLiteral("/p/src/a&b.php"), 5);
                // Backslashes become slashes, a path that is already relative stays relative, and
                // line -1 drops the line attribute.
                message.addLocation(QStringLiteral("sub\\dir.php"), -1);
                catalog.append(message);
            },
            TsVersion::Ts20,
            head20
                + "<context>\n    <name>C</name>\n    <message>\n"
                  "        <location filename=\"src/a&amp;b.php\" line=\"5\"/>\n"
                  "        <location filename=\"sub/dir.php\"/>\n"
                  "        <source>a</source>\n        <translation></translation>\n"
                  "    </message>\n</context>\n</TS>\n" },
        { "an obsolete plural message with an empty first form keeps its second one",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                catalog.setTargetLanguage(QStringLiteral("de"));
                // An obsolete message is kept as soon as one of its forms has text. Looking at the
                // first form alone would lose "second".
                CatalogMessage message = sampleMessage(QStringLiteral("C"), QStringLiteral("p"),
                    { QString(), QStringLiteral("second") }, MessageState::Obsolete);
                message.setPlural(true);
                catalog.append(message);
                // This obsolete message has only an empty translation, so it is left out; the
                // expected document does not mention "q".
                catalog.append(sampleMessage(QStringLiteral("C"), QStringLiteral("q"),
                    { QString() }, MessageState::Obsolete));
            },
            TsVersion::Ts20,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
            "<TS version=\"2.0\" language=\"de\">\n"
            "<context>\n    <name>C</name>\n    <message numerus=\"yes\">\n"
            "        <source>p</source>\n        <translation type=\"obsolete\">\n"
            "            <numerusform></numerusform>\n"
            "            <numerusform>second</numerusform>\n        </translation>\n"
            "    </message>\n</context>\n</TS>\n" },
        { "contexts in the order of their first message when not sorted",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // The third message returns to Zed after Alpha has begun. It must join the
                // existing Zed context, giving 1, 3 and then 2, instead of opening a second
                // context of that name.
                catalog.append(finished("Zed", "1", QString()));
                catalog.append(finished("Alpha", "2", QString()));
                catalog.append(finished("Zed", "3", QString()));
            },
            TsVersion::Ts20,
            head20
                + "<context>\n    <name>Zed</name>\n"
                  "    <message>\n        <source>1</source>\n        <translation></translation>\n"
                  "    </message>\n"
                  "    <message>\n        <source>3</source>\n        <translation></translation>\n"
                  "    </message>\n</context>\n"
                  "<context>\n    <name>Alpha</name>\n"
                  "    <message>\n        <source>2</source>\n        <translation></translation>\n"
                  "    </message>\n</context>\n</TS>\n" },
        { "all 2.0 texts, extras sorted by key, user data, id",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // The keys are given out of order and must come out as a, then z, ahead of the
                // first context.
                catalog.setExtras({ { QStringLiteral("z"), QStringLiteral("1") },
                    { QStringLiteral("a"), QStringLiteral("&") } });
                // Even with an empty translation list the message gets a translation element,
                // marked unfinished. The empty context name likewise still gets its name element.
                CatalogMessage message
                    = sampleMessage(QString(), QStringLiteral("s"), {}, MessageState::Unfinished);
                // The id is an attribute, where a parser would turn a raw line feed into a space,
                // so it is written as &#xa;.
                message.setId(QStringLiteral("i\n1"));
                message.setComment(QStringLiteral("c"));
                message.setOldSourceText(QStringLiteral("o<"));
                message.setOldComment(QStringLiteral("oc"));
                message.setExtraComment(QStringLiteral("ec"));
                message.setTranslatorComment(QStringLiteral("tc"));
                message.setUserData(QStringLiteral("a & b"));
                // Set before "b" but written after it, since message extras are sorted by key as
                // well. They follow the translation and precede the user data.
                message.setExtra(QStringLiteral("po-msgid_plural"), QStringLiteral("ss"));
                message.setExtra(QStringLiteral("b"), QStringLiteral("2"));
                catalog.append(message);
            },
            TsVersion::Ts20,
            head20
                + "    <extra-a>&amp;</extra-a>\n    <extra-z>1</extra-z>\n"
                  "<context>\n    <name></name>\n    <message id=\"i&#xa;1\">\n"
                  "        <source>s</source>\n        <oldsource>o&lt;</oldsource>\n"
                  "        <comment>c</comment>\n        <oldcomment>oc</oldcomment>\n"
                  "        <extracomment>ec</extracomment>\n"
                  "        <translatorcomment>tc</translatorcomment>\n"
                  "        <translation type=\"unfinished\"></translation>\n"
                  "        <extra-b>2</extra-b>\n"
                  "        <extra-po-msgid_plural>ss</extra-po-msgid_plural>\n"
                  "        <userdata>a &amp; b</userdata>\n    </message>\n</context>\n</TS>\n" },
        { "omitted extra keys match whole keys",
            [](MessageCatalog &catalog, CatalogIoOptions &options) {
                // The pattern "x" must drop the key "x" but keep "xx"; a search for the pattern
                // anywhere in the key would drop both. "po-.*" covers "po-header".
                options.setFormatSettings(
                    TsSettings { QStringList { QStringLiteral("po-.*"), QStringLiteral("x") } });
                catalog.setExtras({ { QStringLiteral("po-header"), QStringLiteral("1") },
                    { QStringLiteral("xx"), QStringLiteral("2") },
                    { QStringLiteral("x"), QStringLiteral("3") } });
            },
            TsVersion::Ts20, head20 + "    <extra-xx>2</extra-xx>\n</TS>\n" },
        { "without patterns only an empty key is left out",
            [](MessageCatalog &catalog, CatalogIoOptions &) {
                // An empty key is dropped silently and the write still succeeds, unlike the
                // malformed keys in the test of refused texts, which make it fail.
                catalog.setExtras({ { QString(), QStringLiteral("1") },
                    { QStringLiteral("k"), QStringLiteral("2") } });
            },
            TsVersion::Ts20, head20 + "    <extra-k>2</extra-k>\n</TS>\n" },
    };
    // Each row gets its own catalogue and options, so settings changed by one row cannot reach the
    // next.
    for (const DocumentRow &row : rows) {
        MessageCatalog catalog;
        CatalogIoOptions options = optionsFor("/p");
        row.setUp(catalog, options);
        bool ok = false;
        const QByteArray document = writeDocument(catalog, options, row.version, &ok);
        EXPECT_TRUE(ok) << row.what;
        EXPECT_EQ(firstDifference(row.expected, document), "") << row.what;
    }
}

// What XML cannot hold in an attribute or an element name stops the write
// before anything is written; the text names the field and the character.
TEST(TsWriter, TextsATsFileCannotHoldAreRefused)
{
    // One refused text. The setUp function gets the catalogue and a valid message that has not
    // been appended yet, and puts the bad text into one of them.
    struct Row {
        const char *what;
        std::function<void(MessageCatalog &, CatalogMessage &)> setUp;
        TsVersion version;
        QString expected;
    };
    const Row rows[] = {
        { "control character in a location file name",
            [](MessageCatalog &, CatalogMessage &m) {
                // The first location is valid and only the second is bad, so the check has to go
                // through all locations of a message. The report quotes the name relative to the
                // output directory, as it would have been written.
                m.addLocation(QStringLiteral("/p/ok.php"), 1);
                m.addLocation(u16(u"/p/a\u0002.php"), 2);
            },
            TsVersion::Ts20,
            "Cannot write TS file: file name \"a\\x02.php\" holds U+0002, which a TS file cannot "
            "hold there" },
        { "control character in a message id",
            [](MessageCatalog &, CatalogMessage &m) { m.setId(u16(u"i\u0001")); }, TsVersion::Ts11,
            "Cannot write TS file: message id \"i\\x01\" holds U+0001, which a TS file cannot "
            "hold there" },
        { "control character in the target language",
            [](MessageCatalog &catalog, CatalogMessage &) {
                catalog.setTargetLanguage(u16(u"d\u001be"));
            },
            TsVersion::Ts20,
            "Cannot write TS file: target language \"d\\x1be\" holds U+001b, which a TS file "
            "cannot hold there" },
        { "space in a message's extra key",
            [](MessageCatalog &, CatalogMessage &m) {
                m.setExtra(QStringLiteral("a b"), QStringLiteral("v"));
            },
            TsVersion::Ts20,
            "Cannot write TS file: extra key \"a b\" is not a valid element name" },
        { "markup in a file's extra key",
            [](MessageCatalog &catalog, CatalogMessage &) {
                // Inside a tag this key would close the element and open another one, so it cannot
                // be written as an element name.
                catalog.setExtras({ { QStringLiteral("k/><x"), QStringLiteral("v") } });
            },
            TsVersion::Ts20,
            "Cannot write TS file: extra key \"k/><x\" is not a valid element name" },
    };
    for (const Row &row : rows) {
        MessageCatalog catalog;
        // The locations have to be written for the row with the bad file name to have anything to
        // refuse.
        catalog.setLocationStyle(LocationStyle::Absolute);
        CatalogMessage message = finished("C", "s", QStringLiteral("t"));
        // Must run before the append, so that the catalogue receives the changed message.
        row.setUp(catalog, message);
        catalog.append(message);
        CatalogIoOptions options = optionsFor("/p");
        bool ok = true;
        const QByteArray document = writeDocument(catalog, options, row.version, &ok);
        EXPECT_FALSE(ok) << row.what;
        EXPECT_EQ(document, QByteArray()) << row.what;
        EXPECT_EQ(options.diagnosticText(), row.expected) << row.what;
    }
}

// The target language decides how many numerusform elements are written, not the number of
// translations. Each message has the single translation "x", so Arabic gives six elements, one
// with "x" and five empty. An unset language counts as one form.
TEST(TsWriter, PluralFormsFollowTheTargetLanguage)
{
    const struct {
        const char *language;
        int forms;
    } rows[] = { { "fr_FR", 2 }, { "ja", 1 }, { "ar", 6 }, { "", 1 } };
    for (const auto &row : rows) {
        MessageCatalog catalog;
        catalog.setTargetLanguage(QLatin1String(row.language));
        CatalogMessage message = finished("C", "p", QStringLiteral("x"));
        message.setPlural(true);
        catalog.append(message);
        CatalogIoOptions options;
        bool ok = false;
        const QByteArray document = writeDocument(catalog, options, TsVersion::Ts20, &ok);
        EXPECT_TRUE(ok) << row.language;
        EXPECT_EQ(document.count("<numerusform>"), row.forms) << row.language;
        // The padding must be empty: repeating "x" in the added forms would make this count larger
        // than 1.
        EXPECT_EQ(document.count("<numerusform>x</numerusform>"), 1) << row.language;
    }
}

// German has two plural forms and the message has three. The third is dropped, a notice is
// recorded and the write returns false, yet the document is complete. A false result therefore
// does not mean that nothing was written, as it does for refused texts.
TEST(TsWriter, SurplusPluralFormsAreReportedPerMessageAndPass)
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("de"));
    CatalogMessage message = finished("C", "p", QString());
    message.setTranslations({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    message.setPlural(true);
    // Both flags together make version 1.1 write the message in two passes, while 2.0 writes it
    // once; the two blocks below depend on this.
    message.setUtf8(true);
    message.setAlsoNonUtf8(true);
    catalog.append(message);

    const QString notice = QStringLiteral(
        "Removed plural forms as the target language has less forms.\n"
        "If this sounds wrong, possibly the target language is not set or recognized.\n");
    // The closing translation tag directly after form 2 shows that form 3 is gone.
    const QByteArray form = "        <translation>\n            <numerusform>1</numerusform>\n"
                            "            <numerusform>2</numerusform>\n        </translation>\n";
    {
        CatalogIoOptions options;
        bool ok = true;
        const QByteArray document = writeDocument(catalog, options, TsVersion::Ts20, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(options.diagnostics, QStringList { notice });
        EXPECT_TRUE(document.contains(form));
        EXPECT_TRUE(document.endsWith("</context>\n</TS>\n"));
    }
    {
        // Version 1.1 writes this message twice, so the notice comes twice.
        CatalogIoOptions options;
        bool ok = true;
        const QByteArray document = writeDocument(catalog, options, TsVersion::Ts11, &ok);
        EXPECT_FALSE(ok);
        // The extra parentheses keep the preprocessor from taking the comma in the braces for a
        // separator of macro arguments.
        EXPECT_EQ(options.diagnostics, (QStringList { notice, notice }));
        EXPECT_EQ(document.count(form), 2);
    }
}

// A device that accepts a limited number of bytes, like a full disk.
class FullDevice : public QIODevice {
public:
    // Opens itself for writing, so that a test can hand it to the writer directly.
    explicit FullDevice(qint64 capacity)
        : m_capacity(capacity)
    {
        open(QIODevice::WriteOnly);
    }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // A block that does not fit is refused whole rather than stored in part, so the stored
        // bytes never exceed the capacity. The error string has to be set before returning -1,
        // since the writer's diagnostic quotes it.
        if (written.size() + size > m_capacity) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        written.append(data, size);
        return size;
    }

private:
    qint64 m_capacity;
};

TEST(TsWriter, DeviceErrorsAreReported)
{
    MessageCatalog catalog;
    // The catalogue must come to more than the device's 1 MiB, otherwise the write would succeed.
    // The same messages give over 3 MiB in the test below.
    for (int i = 0; i < 30000; ++i)
        catalog.append(finished("C", "a long enough source text", QString::number(i)));
    CatalogIoOptions options;
    FullDevice device(1 << 20);
    EXPECT_FALSE(writeTsFile(catalog, device, options, TsVersion::Ts20));
    // The reason after the colon is the device's own error string, so both texts must change
    // together.
    EXPECT_EQ(options.diagnosticText(), "Cannot write TS file: No space left on device");
}

// Writes a document of several MiB to a device that never fills up and checks that it arrives
// whole: the size, the closing lines and the number of messages.
TEST(TsWriter, LargeDocumentsArriveInLargeChunks)
{
    MessageCatalog catalog;
    for (int i = 0; i < 30000; ++i)
        catalog.append(finished("C", "a long enough source text", QString::number(i)));
    CatalogIoOptions options;
    // The cast is needed because shifting a 32-bit int by 40 is undefined. The resulting 1 TiB is
    // far beyond what this document needs.
    FullDevice device(qint64(1) << 40);
    EXPECT_TRUE(writeTsFile(catalog, device, options, TsVersion::Ts20));
    EXPECT_GT(device.written.size(), 3 << 20);
    EXPECT_TRUE(device.written.endsWith("    </message>\n</context>\n</TS>\n"));
    // All messages share context and source and differ only in their translation, so this also
    // shows that none were merged or lost.
    EXPECT_EQ(device.written.count("<message>"), 30000);
}

} // namespace
