// SPDX-License-Identifier: Apache-2.0
// Differential tests of the TS reader's fast path: for every document the
// fast path accepts, the catalogue, diagnostics and standard error equal the
// reference reader's (readDocument checks that on every read); here the
// documents probe the edges of the fast path's XML subset, documents written
// from random catalogues, and many random mutations of valid documents.
#include "formats/ts/tests/ts_sample_catalogues.h"
#include "formats/ts/ts_text_escaping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using tstest::readDocument;
using tstest::shownDocument;

// Checks which documents the fast path takes, and that its results hold up when documents are
// random, mutated, split into pieces or read from a sequential device. Most tests pass a document
// to readDocument, whose result also tells whether the fast path was used; several call it just
// for its comparison with the reference reader. Documents come from hand-written rows, from random
// catalogues sent through the writer, and from manyContexts, which builds markup directly. The
// piece tests call readTsDocumentFast themselves to choose the split. The random engine is passed
// by reference through the helpers, so the order of calls decides what each document holds.
const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The prolog goes directly before the root, with nothing added, so that rows can test what may
// stand there, such as a space before the declaration.
QByteArray withMessage(const QByteArray &prolog, const QByteArray &message)
{
    return prolog + "<TS version=\"2.0\" language=\"de\">\n<context>\n    <name>C</name>\n"
        + message + "\n</context>\n</TS>\n";
}

// The attributes are spliced in after the tag name as they are and must bring their own leading
// space. The line breaks around the inner markup put white space between elements into each
// document built here.
QByteArray message(const QByteArray &inside, const QByteArray &attributes = QByteArray())
{
    return "    <message" + attributes + ">\n        " + inside + "\n    </message>";
}

// Attributes a0="v" to a<count-1>="v", then the given ones.
QByteArray manyAttributes(int count, const QByteArray &more = QByteArray())
{
    QByteArray attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    // The extra attributes come last, so a repeated name is found after its first use:
    // manyAttributes(16, " a0=\"w\"") gives 17 attributes, with the first and last in conflict.
    return attributes + more;
}

// The last field speaks of the route, not of validity: a valid document outside the subset is
// expected to be false, and one that is true may still produce diagnostics.
struct SubsetRow {
    const char *what;
    QByteArray document;
    bool fast; // whether the fast path should take the document itself
};

TEST(TsFastReader, SubsetEdges)
{
    const QByteArray plain = message("<source>S</source><translation>T</translation>");
    // Rows often come in pairs around one limit, such as a reference to tab against one to U+0001,
    // or '>' against '<' in an attribute. The locations row has an increment of 2147483647
    // followed by +1, at the edge of a 32-bit int. The truncated row loses its last ten bytes and
    // so ends in "</conte".
    const SubsetRow rows[] = {
        { "plain", withMessage(declaration + "<!DOCTYPE TS>\n", plain), true },
        { "no prolog", withMessage("", plain), true },
        { "byte-order mark", withMessage("\xef\xbb\xbf" + declaration, plain), true },
        { "declaration in single quotes, upper case",
            withMessage("<?xml version='1.0' encoding='UTF-8' ?>", plain), true },
        { "declaration without encoding", withMessage("<?xml version=\"1.0\"?>", plain), true },
        { "standalone", withMessage("<?xml version=\"1.0\" standalone=\"yes\"?>", plain), false },
        { "version 1.1", withMessage("<?xml version=\"1.1\"?>", plain), false },
        { "Latin-1", withMessage("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", plain), false },
        { "Latin-1 text",
            withMessage("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                message("<source>\xe9</source>")),
            false },
        { "declaration not first", withMessage(" " + declaration, plain), false },
        { "white space and comments around the root",
            "\n<!-- a -->\n<TS>\n<!-- b -->\n</TS>\n<!-- c -->\n\n", true },
        { "text after the root", "<TS></TS>x", false },
        { "two roots", "<TS></TS><TS></TS>", false },
        { "empty root", "<TS/>", true },
        { "other root", "<ts></ts>", false },
        { "doctype with system identifier", withMessage("<!DOCTYPE TS SYSTEM \"ts.dtd\">", plain),
            false },
        { "doctype with internal subset", withMessage("<!DOCTYPE TS [ ]>", plain), false },
        { "doctype after a comment", withMessage("<!-- x --><!DOCTYPE TS >", plain), true },
        { "two doctypes", withMessage("<!DOCTYPE TS><!DOCTYPE TS>", plain), false },
        { "processing instruction", withMessage("<?pi x?>", plain), false },
        { "CDATA", withMessage("", message("<source><![CDATA[a<b]]></source>")), false },
        { "entities and references",
            withMessage(
                "", message("<source>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F600;</source>")),
            true },
        { "unknown entity", withMessage("", message("<source>&nbsp;</source>")), false },
        { "reference to a control character", withMessage("", message("<source>&#1;</source>")),
            false },
        { "reference to zero", withMessage("", message("<source>&#0;</source>")), false },
        { "references to tab, line feed, carriage return",
            withMessage("", message("<source>a&#9;b&#10;c&#13;d</source>")), true },
        { "carriage returns in text", withMessage("", message("<source>a\r\nb\rc\n\rd</source>")),
            true },
        { "carriage returns between elements",
            withMessage("", message("<source>a</source>\r\n\r<comment>c</comment>")), true },
        { "attribute normalisation",
            withMessage("",
                message(
                    "<location filename=\"a\tb\nc\r\nd\re&#9;f&#10;g&#13;h&amp;\" line=\"1\"/>")),
            true },
        { "attribute in single quotes with double quote",
            withMessage("", message("<location filename='a\"b' line = '+2' />")), true },
        { "attribute with less-than", withMessage("", message("", " id=\"a<b\"")), false },
        { "attribute with greater-than", withMessage("", message("", " id=\"a>b\"")), true },
        { "duplicate attribute", withMessage("", message("", " id=\"a\" id=\"b\"")), false },
        // Beyond a few attributes names are checked another way.
        { "many attributes", withMessage("", message("", manyAttributes(5000, " id=\"x\""))),
            true },
        { "duplicate among many attributes",
            withMessage("", message("", manyAttributes(5000, " a4321=\"w\""))), false },
        { "duplicate among a few attributes",
            withMessage("", message("", manyAttributes(16, " a0=\"w\""))), false },
        { "attributes without space", withMessage("", message("", " id=\"a\"numerus=\"yes\"")),
            false },
        { "namespace declaration", "<TS xmlns=\"urn:x\"></TS>", false },
        { "prefixed name", "<TS><x:context xmlns:x=\"urn:x\"/></TS>", false },
        { "message attributes",
            withMessage("",
                message("<source>S</source><translation><numerusform>a</numerusform>"
                        "<numerusform variants=\"yes\"><lengthvariant>l</lengthvariant>"
                        "<lengthvariant>s</lengthvariant></numerusform></translation>",
                    " id=\"x&amp;y\" numerus=\"yes\" utf8=\"both\"")),
            true },
        { "non-ASCII text and attributes",
            withMessage("",
                message(
                    "<source>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</source>", " id=\"\xc3\xa9\"")),
            true },
        { "U+FEFF starting a text",
            "<TS><context><name>\xef\xbb\xbf"
            "C</name>"
                + message("<source>\xef\xbb\xbf"
                          "S</source>")
                + "</context></TS>",
            true },
        { "invalid UTF-8", withMessage("", message("<source>\xc3(</source>")), false },
        { "overlong UTF-8", withMessage("", message("<source>\xc0\xaf</source>")), false },
        { "encoded surrogate", withMessage("", message("<source>\xed\xa0\x80</source>")), false },
        { "U+FFFE", withMessage("", message("<source>\xef\xbf\xbe</source>")), false },
        { "control character", withMessage("", message("<source>\x01</source>")), false },
        { "]]> in text", withMessage("", message("<source>a]]>b</source>")), false },
        { "no-break space between elements",
            withMessage("", message("<source>a</source>\xc2\xa0<comment>c</comment>")), true },
        { "reference to a space between elements",
            withMessage("", message("<source>a</source>&#32;&#xA0;")), true },
        { "text between elements", withMessage("", message("<source>a</source>x")), false },
        { "comments where they are skipped",
            withMessage("", "<!--x-->" + message("<!--y--><source>a</source><!--z-->")), true },
        { "comment in a text", withMessage("", message("<source>a<!--y-->b</source>")), false },
        { "comment in the context name", "<TS><context><name>a<!--x-->b</name></context></TS>",
            true },
        { "double hyphen in a comment", withMessage("<!-- a -- b -->", plain), false },
        { "element in the context name", "<TS><context><name>a<b/></name></context></TS>", false },
        { "byte elements in the context name",
            "<TS><context><name>a<byte value=\"x0\"/>b<byte value=\"xf\"></byte><!--x-->"
            "<byte value=\"zz\"/></name></context></TS>",
            true },
        { "text in a byte element of the context name",
            "<TS><context><name><byte value=\"xf\">x</byte></name></context></TS>", false },
        { "byte elements",
            withMessage("",
                message("<source>a<byte value=\"x1b\"/>b<byte value=\"9\"></byte>"
                        "<byte value=\"x0\"/><byte value=\"zz\"/></source>")),
            true },
        { "text in a byte element",
            withMessage("", message("<source><byte value=\"9\">x</byte></source>")), false },
        { "unknown element", withMessage("", message("<foo/>")), false },
        { "end tag out of step", withMessage("", message("<source>a</comment>")), false },
        { "space in an end tag", withMessage("", message("<source>a</source >")), true },
        { "file-level extras and codec",
            "<TS><defaultcodec>UTF-8</defaultcodec><extra-k>v</extra-k><extra->e</extra->"
            "<extra-k>w</extra-k></TS>",
            true },
        { "unknown codec", "<TS><defaultcodec>nonesuch</defaultcodec></TS>", true },
        { "two unknown codecs and a known one",
            "<TS><defaultcodec>a</defaultcodec><defaultcodec>b</defaultcodec>"
            "<defaultcodec>latin1</defaultcodec><defaultcodec></defaultcodec></TS>",
            true },
        { "locations",
            withMessage("",
                message("<location filename=\"a.php\" line=\"10\"/><location line=\"+5\"/>"
                        "<location/><location line=\"x\"/><location line=\" 7 \"/>"
                        "<location filename=\"b\" line=\"-3\">t<byte value=\"x41\"/></location>"
                        "<location line=\"+2147483647\"/><location line=\"+1\"/>")),
            true },
        { "truncated", withMessage(declaration, plain).chopped(10), false },
    };
    for (const SubsetRow &row : rows) {
        const auto result = readDocument(row.document);
        // The route alone is asserted here; success is not, and the diagnostics are printed to
        // show why a document was turned down.
        EXPECT_EQ(result.fast, row.fast) << row.what << ": " << shownDocument(row.document) << " "
                                         << result.diagnostics.toStdString();
    }
}

// Reads into a catalogue that already has messages, as when several files are loaded into one.
TEST(TsFastReader, AppendsToWhatTheCatalogueHolds)
{
    MessageCatalog catalog = tstest::workedExampleCatalogue();
    const auto result = readDocument(tstest::readDataFile("legacy_v11.ts"), &catalog);
    EXPECT_TRUE(result.fast);
    EXPECT_TRUE(result.ok);
}

// Guards the premise of other tests: should the sample files leave the subset, tests that start
// from them would exercise the reference reader instead.
TEST(TsFastReader, DataFilesTakeTheFastPath)
{
    for (const char *name : { "worked_example_v20.ts", "legacy_v11.ts" }) {
        const auto result = readDocument(tstest::readDataFile(name));
        EXPECT_TRUE(result.fast) << name;
        EXPECT_TRUE(result.ok) << name;
    }
}

// A code unit of a random text: mostly letters, sometimes markup characters,
// control characters and U+0000 (written as byte elements), non-ASCII and
// surrogates.
char16_t randomUnit(std::mt19937 &random)
{
    // The two surrogate halves are separate entries, so a text mostly gets a lone one and a valid
    // pair just when both happen to be drawn in order. ']' and '>' can likewise meet as "]]>",
    // which must not appear raw in XML text.
    static const char16_t pool[] = { u'a', u'Z', u' ', u'<', u'>', u'&', u'"', u'\'', u'\t', u'\n',
        u'\r', 0x1b, 0x01, 0x00, 0xe9, 0x20ac, 0xa0, 0x2762, 0xd83d, 0xde00, 0xfffe, u']' };
    // A third of the units come from the pool; the rest are lower-case letters, which keep texts
    // readable between the hard characters.
    if (random() % 3 == 0)
        return pool[random() % (sizeof pool / sizeof pool[0])];
    return char16_t('a' + random() % 26);
}

// Zero to eleven units, so empty texts occur in each field filled from here.
QString randomText(std::mt19937 &random)
{
    QString text;
    for (int length = int(random() % 12); length > 0; --length)
        text += QChar(randomUnit(random));
    return text;
}

// Draws the file-level fields first, then zero to five messages; a catalogue without messages is a
// wanted case.
MessageCatalog randomCatalogue(std::mt19937 &random)
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("de"));
    // The cast relies on the three location styles having the values 0 to 2; a change to the
    // enumeration must be followed here.
    catalog.setLocationStyle(LocationStyle(random() % 3));
    if (random() % 2)
        catalog.setExtras({ { QStringLiteral("po-header"), randomText(random) } });
    for (int count = int(random() % 6); count > 0; --count) {
        CatalogMessage message;
        // Contexts hold control characters too (byte elements in the name).
        message.setContext(QStringLiteral("Ctx%1").arg(random() % 3)
            + (random() % 4 == 0 ? randomText(random) : QString()));
        message.setSourceText(randomText(random));
        message.setComment(randomText(random));
        // Like the location style, this relies on the message states being numbered 0 to 2.
        message.setType(MessageState(random() % 3));
        message.setPlural(random() % 4 == 0);
        // A plural message gets two forms; any other gets one translation made of two length
        // variants joined by the separator. Either variant can be empty.
        if (message.isPlural())
            message.setTranslations({ randomText(random), randomText(random) });
        else
            message.setTranslation(
                randomText(random) + QChar(LengthVariantSeparator) + randomText(random));
        message.setExtraComment(randomText(random));
        message.setExtra(QStringLiteral("k"), randomText(random));
        message.setUtf8(random() % 2);
        for (int locations = int(random() % 3); locations > 0; --locations)
            message.addLocation(
                QStringLiteral("/src/f%1.php").arg(random() % 2), int(random() % 50));
        catalog.append(message);
    }
    return catalog;
}

// Sends random catalogues through the writer, so the documents have its layout and its escapes for
// characters that XML cannot hold.
QList<QByteArray> writtenDocuments(std::mt19937 &random, int count)
{
    QList<QByteArray> documents;
    for (int i = 0; i < count; ++i) {
        const MessageCatalog catalog = randomCatalogue(random);
        CatalogIoOptions options;
        // The directory that randomCatalogue's locations lie in, so relative file names have a
        // base.
        options.outputDir = QDir(QStringLiteral("/src"));
        // Indexes 0, 4, 8 and so on use version 1.1: 75 of 300 documents.
        documents.append(tstest::writeDocument(
            catalog, options, i % 4 == 0 ? TsVersion::Ts11 : TsVersion::Ts20));
    }
    return documents;
}

// Asks for more than agreement between the readers: the writer's own output must stay inside the
// fast path's subset. A new construct in the writer fails here until the fast path knows it, even
// if the reference reader handles it.
TEST(TsFastReader, WrittenDocuments)
{
    std::mt19937 random(4242);
    for (const QByteArray &document : writtenDocuments(random, 300)) {
        const auto result = readDocument(document);
        EXPECT_TRUE(result.ok) << shownDocument(document);
        EXPECT_TRUE(result.fast) << shownDocument(document);
    }
}

// Pieces inserted by the mutations: markup, references, line ends, bytes
// that are not UTF-8 and constructs outside the fast path's subset.
const char *const insertions[] = { "&amp;", "&#x9;", "&#13;", "&#0;", "&#xD800;", "&bogus;", "&",
    "<!-- c -->", "<!--", "\r", "\r\n", "\t", "\n", " ", "<b/>", "<byte value=\"x41\"/>",
    "<byte value=\"9\"/>", "\xc3\xa9", "\xff", "\xc3", "\xef\xbf\xbe", "\xc2\xa0", "&#160;",
    "<![CDATA[x]]>", "<?pi?>", " a=\"1\"", "'", "\"", "]]>", "<", ">", "/", "=", "</source>",
    "<source>", "<lengthvariant>v</lengthvariant>", "<numerusform>n</numerusform>",
    "<location line=\"+1\"/>", "<extra-x>y</extra-x>", " variants=\"yes\"", " numerus=\"yes\"",
    "<translation variants=\"yes\">", "<context>", "</message>", "<defaultcodec>x</defaultcodec>",
    "<!DOCTYPE TS>", "<?xml version=\"1.0\"?>", "\xef\xbb\xbf", "\xef\xbb\xbfx", "x", "\x01", "" };

// Works on a copy, so a seed can be used for many rounds.
QByteArray mutated(const QByteArray &document, std::mt19937 &random)
{
    QByteArray result = document;
    // Three documents in four get one change and the rest two, which keeps many of them close
    // enough to valid to pass the first checks.
    for (int steps = random() % 4 == 0 ? 2 : 1; steps > 0; --steps) {
        // An index inside the document, so changes happen before its last byte, not after it. An
        // empty document, where the remainder would divide by zero, gets 0.
        const qsizetype at = result.isEmpty() ? 0 : qsizetype(random() % result.size());
        // Ten values: one truncates, one overwrites a byte, one removes up to eight bytes, and the
        // other seven insert a piece.
        switch (random() % 10) {
        case 0:
            result.truncate(at);
            break;
        case 1:
            // A first step that truncates at 0 leaves nothing for a second step to overwrite.
            if (!result.isEmpty())
                result[at] = char(random());
            break;
        case 2:
            // A count that reaches past the end removes just what is there.
            result.remove(at, qsizetype(1 + random() % 8));
            break;
        default:
            result.insert(at, insertions[random() % (sizeof insertions / sizeof insertions[0])]);
        }
    }
    return result;
}

TEST(TsFastReader, MutatedDocuments)
{
    std::mt19937 random(20261223);
    // Valid documents to start from: 40 written ones and the two sample files. They are drawn from
    // the same engine as the mutations, so changing their number changes the rounds as well.
    QList<QByteArray> seeds = writtenDocuments(random, 40);
    seeds.append(tstest::readDataFile("worked_example_v20.ts"));
    seeds.append(tstest::readDataFile("legacy_v11.ts"));
    int fast = 0;
    // Declared outside the loop because the checks at the end compare against the rounds really
    // completed, which are fewer after a break.
    int rounds = 0;
    for (int round = 0; round < 20000; ++round, ++rounds) {
        const QByteArray document = mutated(seeds[qsizetype(random() % seeds.size())], random);
        if (readDocument(document).fast)
            ++fast;
        // readDocument reports a mismatch as a test failure, so this stops at the first bad
        // document instead of repeating similar reports for thousands of rounds.
        if (::testing::Test::HasFailure())
            break;
    }
    // Mutations must reach the accepted subset too, or they would prove little.
    EXPECT_GT(fast, rounds / 20);
    // At least one document must also have been turned down. With all 20000 rounds done, the
    // accepted count has to lie between 1001 and 19999.
    EXPECT_LT(fast, rounds);
}

// A document of many contexts whose boundaries fall in awkward places:
// contexts back to back or after comments that hold "<context>", file-level
// elements between them, message tags in comments, and locations whose
// lines and files continue from the contexts before them.
QByteArray manyContexts(std::mt19937 &random, int contexts)
{
    // Some entries hold "<context>" or "<message>" inside a comment, where a search for the bare
    // tag text would find a boundary that is none. Others put file-level elements between
    // contexts, so a piece can contain more than contexts.
    static const char *const between[] = { "\n", "", "\n<!-- <context> -->\n", "<!--<context>-->",
        "\n<defaultcodec>UTF-8</defaultcodec>\n", "<extra-k>v</extra-k>", "\n<!-- <message> -->",
        " \r\n\t" };
    // The tag name may be followed by '>', a space or a line feed; a split that looked for
    // "<context>" alone would miss two of the three.
    static const char *const openings[] = { "<context>", "<context >", "<context\n>" };
    // A signed value builds on an earlier line number, which may lie in another context and so in
    // another piece. The empty entry stands for a location without a line attribute, and "x" is
    // not a number.
    static const char *const lines[] = { "+3", "-1", "12", "", "x", "+0", "-20" };
    QByteArray document = declaration + "<!DOCTYPE TS>\n<TS version=\"2.0\" language=\"de\">";
    for (int c = 0; c < contexts; ++c) {
        document += between[random() % (sizeof between / sizeof between[0])];
        document += openings[random() % (sizeof openings / sizeof openings[0])];
        // Names repeat after seven contexts, so the eighth is C0 again and equal names can fall
        // into different pieces.
        document += "<name>C" + QByteArray::number(c % 7) + "</name>";
        for (int m = int(random() % 4); m > 0; --m) {
            // With 50 possible source texts, the same text can also return in a context of the
            // same name.
            document += "<message><source>S" + QByteArray::number(random() % 50) + "</source>";
            if (random() % 5 == 0)
                document += "<!-- <message> <context> -->";
            for (int l = int(random() % 3); l > 0; --l) {
                document += "<location";
                // Half of the locations name no file and depend on one given earlier, possibly
                // before the start of the piece.
                if (random() % 2)
                    document += " filename=\"f" + QByteArray::number(random() % 3) + ".php\"";
                const char *line = lines[random() % (sizeof lines / sizeof lines[0])];
                if (*line)
                    document += QByteArray(" line=\"") + line + "\"";
                document += "/>";
            }
            document += "<translation>T</translation></message>\n";
        }
        // One context in eight ends in an empty message element, right before its end tag.
        document += random() % 8 == 0 ? "<message/>" : "";
        document += "</context>";
    }
    return document + "\n</TS>\n";
}

// Any split, on any number of threads, gives what one piece gives.
TEST(TsReadPieces, AnySplitGivesWhatOnePieceGives)
{
    std::mt19937 random(1912);
    for (int round = 0; round < 30; ++round) {
        // From 1 context in the first round to 204 in the last, so that there are documents with
        // less to split than there are jobs.
        const QByteArray document = manyContexts(random, 1 + round * 7);
        MessageCatalog whole;
        // Asserted, not just expected: without a successful read in one go there is nothing to
        // compare the splits with.
        ASSERT_TRUE(readTsDocumentFast(whole, document)) << shownDocument(document);
        const QString expected = dumpMessages(whole) + dumpAttributes(whole);
        // Each pair is a job count and a piece size. Size 1 makes each context start tag begin a
        // piece, while 50 and 400 put several contexts together in shorter ones. A job count of 0
        // is tried as well.
        for (const TsReadPieces split : { TsReadPieces { 2, 1 }, TsReadPieces { 4, 1 },
                 TsReadPieces { 4, 50 }, TsReadPieces { 3, 400 }, TsReadPieces { 0, 1 } }) {
            MessageCatalog pieced;
            EXPECT_TRUE(readTsDocumentFast(pieced, document, split));
            // The dumps cover messages in their order and the file-level attributes, so pieces
            // joined in the wrong order show up here.
            EXPECT_EQ((dumpMessages(pieced) + dumpAttributes(pieced)).toStdString(),
                expected.toStdString())
                << split.jobs.count << " jobs, pieces of " << split.pieceSize << ": "
                << shownDocument(document);
        }
        // The result is not needed: the call compares the same document with the reference reader.
        readDocument(document);
    }
}

// A document the fast path gives up on in some piece is given up on as a
// whole, with the catalogue untouched, however it was split.
TEST(TsReadPieces, GivingUpInOnePieceGivesUpTheWhole)
{
    std::mt19937 random(77);
    const QByteArray good = manyContexts(random, 60);
    // The insertion point has to be a real start tag. Comments in the document also hold
    // "<context>", and a "<foo/>" placed inside one would be mere comment text; the fixed seed and
    // count keep the point where it is, so check it when changing either.
    const qsizetype middle = good.indexOf("<context", good.size() / 2);
    // Each insertion is outside the subset: a CDATA section, an unknown element, a second root and
    // a double hyphen in a comment. The first and last hold "<context>" themselves, so a piece
    // could start in the middle of them.
    for (const QByteArray &inserted : { QByteArray("<![CDATA[<context>]]>"), QByteArray("<foo/>"),
             QByteArray("</TS><TS>"), QByteArray("<!-- -- <context> -->") }) {
        const QByteArray document = good.left(middle) + inserted + good.mid(middle);
        for (const TsReadPieces split : { TsReadPieces { 4, 1 }, TsReadPieces { 2, 300 } }) {
            // Starts with messages in it, so that both a partly added piece and a cleared
            // catalogue would show in the dump. A fresh one is made for each split.
            MessageCatalog catalog = tstest::workedExampleCatalogue();
            const QString before = dumpMessages(catalog) + dumpAttributes(catalog);
            EXPECT_FALSE(readTsDocumentFast(catalog, document, split)) << inserted.toStdString();
            EXPECT_EQ(dumpMessages(catalog) + dumpAttributes(catalog), before);
        }
        // Read once more by the usual route, to compare the outcome with the reference reader
        // after the fast path has given up.
        readDocument(document);
    }
}

// A device that can only be read once, front to back, like standard input.
class SequentialBuffer : public QIODevice {
public:
    explicit SequentialBuffer(const QByteArray &data)
        : m_data(data)
    {
        // The device opens itself, so a test can hand it to the reader at once.
        open(QIODevice::ReadOnly);
    }
    // Makes QIODevice refuse to seek, so whatever has been read cannot be fetched from the device
    // again.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        // Hands out at most 7 bytes a call, however many are asked for: 20 bytes arrive as 7, 7
        // and 6, then 0. A reader that took one short read for the whole input would fail here.
        const qint64 count = qMin(size, qint64(qMin<qsizetype>(m_data.size() - m_at, 7)));
        std::memcpy(data, m_data.constData() + m_at, size_t(count));
        // The position moves forward alone; nothing in the class sets it back.
        m_at += qsizetype(count);
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qsizetype m_at = 0;
};

TEST(TsFastReader, SequentialDevices)
{
    const QByteArray good = tstest::readDataFile("worked_example_v20.ts");
    // Half a document makes the fast path give up after input has been consumed. The reference
    // reader then needs the same bytes from the start, which this device cannot supply a second
    // time.
    const QByteArray bad = good.left(good.size() / 2);
    for (const QByteArray &document : { good, bad }) {
        MessageCatalog catalog;
        SequentialBuffer device(document);
        CatalogIoOptions options;
        // Diagnostics contain the file name and are compared as text below, so it has to be the
        // name that readDocument uses.
        options.inputFileName = QStringLiteral("de.ts");
        const bool ok = readTsFile(catalog, device, options);
        const auto expected = readDocument(document);
        EXPECT_EQ(ok, expected.ok);
        // Compared for the failing document too: whatever a failed read leaves in the catalogue
        // must not depend on the kind of device.
        EXPECT_EQ(dumpMessages(catalog), expected.messages);
        EXPECT_EQ(options.diagnosticText(), expected.diagnostics);
    }
}

} // namespace
