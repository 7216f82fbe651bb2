// SPDX-License-Identifier: Apache-2.0
// Tests of the TS reader on hostile and damaged input: byte-order marks and
// declared encodings, internal DTDs with entities (also exponential and
// quadratic expansion), external entities and DTDs that must not be fetched,
// every prefix of a sample document, and random or mutated bytes.
#include "formats/ts/tests/ts_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <random>

namespace {

using tstest::readDocument;
using tstest::u16;

// Feeds damaged, oddly encoded or hostile documents to the reader through readDocument, and checks
// the success flag, the diagnostic text and a dump of the messages. Most documents are built by
// sourceDocument, which places a prolog before a one-line body with a single message. The expected
// diagnostics contain exact lines and columns, so a change to this template or to sourceDocument
// shifts them: on the body's line, 58 characters come before the source text. The last two tests
// use sample files instead, cut short or altered, and check the outcome in general terms.
const char *const messageBody = "<context><name>C</name><message><source>%1</source></message>"
                                "</context>";

// Both arguments are raw bytes, put in without escaping or conversion, so a caller can pass
// markup, references or bytes of another encoding. The prolog needs its own line feed if the body
// is to start on a new line.
QByteArray sourceDocument(const QByteArray &prolog, const QByteArray &source)
{
    return prolog + "<TS version=\"2.0\">" + QByteArray(messageBody).replace("%1", source)
        + "</TS>\n";
}

// The first three rows spell the same character in different bytes, so they share one expected
// dump.
TEST(TsBadInput, EncodingsThatXmlAllows)
{
    const struct {
        const char *what;
        QByteArray document;
    } rows[] = {
        { "UTF-8 byte-order mark",
            sourceDocument(
                "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", "\xc3\xa9") },
        { "declared ISO-8859-1",
            sourceDocument("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "\xe9") },
        { "UTF-16 with byte-order mark",
            [] {
                // The text is assembled as UTF-8 first and then converted whole, so the
                // declaration itself is in UTF-16 as well.
                const QString text = QString::fromUtf8(
                    sourceDocument("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", "\xc3\xa9"));
                QByteArray bytes("\xff\xfe");
                // utf16() exposes the units in the machine's own byte order, which agrees with the
                // mark FF FE on little-endian machines. size() counts units of two bytes, hence
                // the factor.
                bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
                return bytes;
            }() },
    };
    for (const auto &row : rows) {
        const auto result = readDocument(row.document);
        EXPECT_TRUE(result.ok) << row.what << ": " << result.diagnostics.toStdString();
        EXPECT_EQ(result.messages, u16(u"C|\u00e9||finished|[]|\n")) << row.what;
    }
    // Byte 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so this
    // shows that the two encodings are kept apart.
    const auto windows = readDocument(
        sourceDocument("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", "\x80"));
    EXPECT_EQ(windows.messages, u16(u"C|\u20ac||finished|[]|\n"));
}

// One failing document with the complete diagnostic text it must give, compared for equality.
struct BadRow {
    const char *what;
    QByteArray document;
    QString diagnostic;
};

// Each entity holds ten references to the one before it: a1 is ten times "lol", and a9 would be a
// billion times, or three billion characters, from a document of a few hundred bytes.
QByteArray laughs()
{
    QByteArray dtd = "<!DOCTYPE TS [\n<!ENTITY a0 \"lol\">\n";
    for (int i = 1; i < 10; ++i)
        dtd += "<!ENTITY a" + QByteArray::number(i) + " \""
            + QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
    return "<?xml version=\"1.0\"?>\n" + dtd + "]>\n";
}

// A single entity of 4000 characters, which 100000 references would turn into 400 million. The
// argument is put inside the DTD, after the entity; the row that expands in the text passes
// nothing here and repeats the reference in the source instead.
QByteArray quadratic(const QByteArray &reference)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE TS [\n<!ENTITY a \"" + QByteArray(4000, 'y')
        + "\">\n" + reference + "]>\n";
}

// The columns show that the very first reference is refused, even for the five characters of
// "hello": the 58 characters before the source plus the 3 of "&e;" give 61, and the row with
// 100000 references stops at 61 too.
TEST(TsBadInput, EntitiesNeverExpand)
{
    const BadRow rows[] = {
        { "declared entity used in a text",
            sourceDocument("<!DOCTYPE TS [<!ENTITY e \"hello\">]>\n", "&e;"),
            "Parse error at de.ts:2:61: Entity expands to more characters than the entity "
            "expansion limit." },
        { "exponential expansion", sourceDocument(laughs(), "&a9;"),
            "Parse error at de.ts:14:62: Entity expands to more characters than the entity "
            "expansion limit." },
        { "quadratic expansion in a text",
            sourceDocument(quadratic(QByteArray()), QByteArray("&a;").repeated(100000)),
            "Parse error at de.ts:5:61: Entity expands to more characters than the entity "
            "expansion limit." },
        // The expansion would happen while the DTD itself is parsed.
        { "quadratic expansion in a default attribute value",
            sourceDocument(quadratic("<!ATTLIST message id CDATA \""
                               + QByteArray("&a;").repeated(100000) + "\">\n"),
                "x"),
            "Parse error at de.ts:4:31: Entity expands to more characters than the entity "
            "expansion limit." },
        { "self-reference", sourceDocument("<!DOCTYPE TS [<!ENTITY r \"&r;\">]>\n", "&r;"),
            "Parse error at de.ts:2:61: Self-referencing entity detected." },
        { "undeclared entity without DTD", sourceDocument("", "&nope;"),
            "Parse error at de.ts:1:64: Entity 'nope' not declared." },
        { "unknown encoding", sourceDocument("<?xml version=\"1.0\" encoding=\"bogus-9\"?>\n", "x"),
            "Parse error at de.ts:1:40: Encoding bogus-9 is unsupported" },
        { "bytes that are not UTF-8", sourceDocument("", "\xe9\xff"),
            "Parse error at de.ts:1:2: Encountered incorrectly encoded content." },
        { "a character XML does not allow", sourceDocument("", "\x01"),
            "Parse error at de.ts:1:59: Unexpected ''." },
    };
    for (const BadRow &row : rows) {
        const auto result = readDocument(row.document);
        EXPECT_FALSE(result.ok) << row.what;
        EXPECT_EQ(result.diagnostics, row.diagnostic) << row.what;
    }
}

// Counterpart of the test above: the same kind of declaration, but with no reference to it, must
// not stop the read.
TEST(TsBadInput, UnusedEntityDeclarationsAreHarmless)
{
    const auto result = readDocument(
        sourceDocument("<!DOCTYPE TS [<!ENTITY e \"hello\"><!ELEMENT TS ANY>]>\n", "plain"));
    EXPECT_TRUE(result.ok) << result.diagnostics.toStdString();
    EXPECT_EQ(result.messages, "C|plain||finished|[]|\n");
}

// The DTD gives the message a default id of 100000 characters and numerus "yes". The expected dump
// is that of a message without attributes.
TEST(TsBadInput, DtdDefaultAttributesAreIgnored)
{
    const auto result = readDocument(sourceDocument("<!DOCTYPE TS [<!ATTLIST message id CDATA \""
            + QByteArray(100000, 'y') + "\" numerus CDATA \"yes\">]>\n",
        "s"));
    EXPECT_TRUE(result.ok) << result.diagnostics.toStdString();
    EXPECT_EQ(result.messages, "C|s||finished|[]|\n");
}

// The secret file really exists and is readable, so a reader that followed the reference would
// have something to show.
TEST(TsBadInput, NothingNamedByTheDocumentIsOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    const QString dtd = dir.filePath(QStringLiteral("ts.dtd"));
    for (const QString &name : { secret, dtd }) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name == secret ? "SECRET" : "<!ENTITY fromdtd \"SECRET\">");
    }
    const QByteArray secretUrl = "file://" + secret.toUtf8();
    const QByteArray dtdUrl = "file://" + dtd.toUtf8();
    const BadRow rows[] = {
        { "external entity naming a file",
            sourceDocument("<!DOCTYPE TS [<!ENTITY x SYSTEM \"" + secretUrl + "\">]>\n", "&x;"),
            QStringLiteral("Unexpected external entity 'x' at de.ts:1:%1")
                .arg(secretUrl.size() + 37) },
        { "external entity naming a network address",
            sourceDocument("<!DOCTYPE TS [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]>\n", "&x;"),
            "Unexpected external entity 'x' at de.ts:1:57" },
        { "entity of an external DTD",
            sourceDocument("<!DOCTYPE TS SYSTEM \"" + dtdUrl + "\">\n", "&fromdtd;"),
            "Unexpected entity '&fromdtd;' at de.ts:2:67" },
    };
    for (const BadRow &row : rows) {
        const auto result = readDocument(row.document);
        EXPECT_FALSE(result.ok) << row.what;
        EXPECT_EQ(result.diagnostics, row.diagnostic) << row.what;
        // Checked besides the diagnostic, since a failed read may still have stored some messages.
        EXPECT_FALSE(result.messages.contains(QLatin1String("SECRET"))) << row.what;
    }
}

TEST(TsBadInput, EveryPrefixOfASampleFails)
{
    const QByteArray samples[]
        = { tstest::readDataFile("worked_example_v20.ts"), tstest::readDataFile("legacy_v11.ts") };
    for (const QByteArray &sample : samples) {
        // A prefix of this length ends just before the last '>', so it is the longest that must
        // fail; one byte more completes the root element, and what follows may be missing.
        const qsizetype lastTag = sample.lastIndexOf('>');
        for (qsizetype length = 0; length < sample.size(); ++length) {
            const auto result = readDocument(sample.left(length));
            if (length <= lastTag) {
                EXPECT_FALSE(result.ok) << length;
                EXPECT_FALSE(result.diagnostics.isEmpty()) << length;
                // A failure must report something, and on a single line.
                EXPECT_FALSE(result.diagnostics.contains(QLatin1Char('\n'))) << length;
            } else {
                EXPECT_TRUE(result.ok) << length;
            }
        }
    }
}

TEST(TsBadInput, GarbageAndMutations)
{
    // A fixed seed, so that a failing round can be repeated from its number.
    std::mt19937 random(20261223);
    const QByteArray sample = tstest::readDataFile("legacy_v11.ts");
    for (int round = 0; round < 2000; ++round) {
        QByteArray document;
        // Even rounds are 0 to 599 random bytes; odd rounds overwrite one to four bytes of a valid
        // sample, which gets past the first characters far more often.
        if (round % 2 == 0) {
            document.resize(qsizetype(random() % 600));
            for (char &byte : document)
                byte = char(random());
        } else {
            document = sample;
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                document[qsizetype(random() % document.size())] = char(random());
        }
        // One clear outcome either way, never a crash or a hang.
        const auto result = readDocument(document);
        // Fails both for a success that carries a diagnostic and for a failure that gives none.
        EXPECT_EQ(result.ok, result.diagnostics.isEmpty()) << round;
    }
}

} // namespace
