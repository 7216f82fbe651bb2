// SPDX-License-Identifier: Apache-2.0
// Tests of the TS reader: what each element gives, the error texts word for
// word, and what stays in the catalogue after a failure.
#include "formats/ts/tests/ts_test_support.h"

#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

namespace {

using tstest::readDocument;

const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n";

// A document whose TS element holds body.
QByteArray tsDocument(const QByteArray &body)
{
    return head + "<TS version=\"2.0\">\n" + body + "</TS>\n";
}

using tstest::u16;

// A TS element without children or language attributes is a complete document: the read succeeds,
// no message is added and the languages stay empty.
TEST(TsReader, MinimalDocument)
{
    const auto result = readDocument(head + "<TS version=\"2.0\"></TS>");
    EXPECT_TRUE(result.ok) << result.diagnostics.toStdString();
    EXPECT_EQ(result.messages, QString());
    // The codec is the catalogue's own value, not the encoding of the XML declaration: head says
    // utf-8, yet without a defaultcodec element the result stays ISO-8859-1.
    EXPECT_EQ(result.attributes, "target= source= codec=ISO-8859-1 locations=0 extras={}");
}

// The key of an extra element is what follows "extra-" in its tag name, so <extra-> gives an entry
// with an empty key. A key given twice keeps the later value: "second" replaces "a & b".
TEST(TsReader, FileAttributes)
{
    const auto result = readDocument(head
        + "<TS version=\"2.0\" language=\"de_DE\" sourcelanguage=\"en\">\n"
          "<defaultcodec>UTF-8</defaultcodec>\n"
          "    <extra-po-header>a &amp; b</extra-po-header>\n"
          "    <extra->empty key</extra->\n"
          "    <extra-po-header>second</extra-po-header>\n"
          "</TS>\n");
    EXPECT_TRUE(result.ok) << result.diagnostics.toStdString();
    // The dump lists the extras by key and not in document order, so the empty key comes before
    // po-header although the document gives it later.
    EXPECT_EQ(result.attributes,
        "target=de_DE source=en codec=UTF-8 locations=0 extras={=empty key,po-header=second}");
}

// An unknown codec name is not an error: the read goes on and succeeds, and the catalogue keeps
// ISO-8859-1.
TEST(TsReader, UnknownDefaultCodecWarnsAndKeepsReading)
{
    // The capture has to be in place before the read, because the warning is expected on stderr
    // while the document is being parsed. finish() then hands over what was printed.
    StderrCapture capture;
    const auto result = readDocument(tsDocument("<defaultcodec>no-such-codec</defaultcodec>\n"));
    const QByteArray printed = capture.finish();
    EXPECT_TRUE(result.ok) << result.diagnostics.toStdString();
    EXPECT_EQ(result.attributes, "target= source= codec=ISO-8859-1 locations=0 extras={}");
    // The comparison is exact and includes both newlines at the end.
    EXPECT_EQ(printed, "No QTextCodec for no-such-codec available. Using Latin1\n\n");
}

// One row of the Elements table. The body goes through tsDocument, so it holds only what stands
// inside the TS element.
struct FeatureRow {
    // As a C string the body ends at its first zero byte, so rows that need U+0000 in a text write
    // it as a byte element.
    const char *body; // the content of the TS element
    QString messages; // dumpMessages of the result
    // The number the dump prints after "locations=". In the rows it is 0 where the document has no
    // location, 1 where the deciding location has a signed line or none, and 2 where its line is
    // unsigned.
    int locationStyle;
};

// Each row is read into a catalogue of its own, so lines, current file and style do not carry over
// from row to row, and rows can be added or moved freely.
TEST(TsReader, Elements)
{
    // Signed lines are added to the last relative line of the same file, starting from 0. In the
    // row with a.php +1, b.php +2 and +3, the third location stays in b.php and gives 2 + 3 = 5,
    // while the next message's +1 is back in a.php and gives 1 + 1 = 2. In the row starting with
    // -2, the sums -2, 0 and, after 3, 0 again are refused, which leaves 3, 3 - 2 = 1 and 1 + 4 =
    // 5.
    const FeatureRow rows[] = {
        { "<context><name>C</name><message id=\"i1\"><source>S</source><comment>c</comment>"
          "<translation>T</translation></message></context>",
            "C|S|c|finished|[T]| id=i1\n", 0 },
        // No translation element: finished, no translations.
        { "<context><name>C</name><message><source>S</source></message></context>",
            "C|S||finished|[]|\n", 0 },
        { "<context><name>C</name>\n"
          "<message><source>a</source><translation type=\"unfinished\"/></message>\n"
          "<message><source>b</source><translation type=\"obsolete\">x</translation></message>\n"
          "<message><source>c</source><translation type=\"other\">y</translation></message>\n"
          "</context>",
            "C|a||unfinished|[]|\nC|b||obsolete|[x]|\nC|c||finished|[y]|\n", 0 },
        { "<context><name>C</name><message><source>S</source><oldsource>O</oldsource>"
          "<oldcomment>oc</oldcomment><extracomment>ec</extracomment>"
          "<translatorcomment>tc</translatorcomment><userdata>a &amp; b</userdata>"
          "<extra-po-msgid_plural>Ss</extra-po-msgid_plural><extra-k>v</extra-k>"
          "</message></context>",
            "C|S||finished|[]| old=O oldcomment=oc extracomment=ec translatorcomment=tc "
            "userdata=a & b extras={k=v,po-msgid_plural=Ss}\n",
            0 },
        // A field given twice keeps the last value.
        { "<context><name>C</name><message><source>a</source><source>b</source></message>"
          "</context>",
            "C|b||finished|[]|\n", 0 },
        // Messages before the name element have an empty context.
        { "<context><message><source>a</source></message><name>N</name>"
          "<message><source>b</source></message></context><context>"
          "<message><source>c</source></message></context>",
            "|a||finished|[]|\nN|b||finished|[]|\n|c||finished|[]|\n", 0 },
        // An absolute line does not feed the line map.
        { "<context><name>C</name>"
          "<message><location filename=\"a.php\" line=\"10\"/><source>a</source></message>"
          "<message><location line=\"+5\"/><source>b</source></message></context>",
            "C|a||finished|[]|a.php:10\nC|b||finished|[]|a.php:5\n", 1 },
        { "<context><name>C</name>"
          "<message><location filename=\"a.php\" line=\"+10\"/><source>a</source></message>"
          "<message><location line=\"-3\"/><source>b</source></message></context>",
            "C|a||finished|[]|a.php:10\nC|b||finished|[]|a.php:7\n", 1 },
        // The last location decides the style; a missing line is -1 (relative),
        // a line that does not parse adds nothing.
        { "<context><name>C</name><message><location filename=\"a.php\" line=\"+1\"/>"
          "<location filename=\"b.php\"/><location line=\"x\"/><location line=\"4\"/>"
          "<source>a</source></message></context>",
            "C|a||finished|[]|a.php:1 b.php:-1 b.php:4\n", 2 },
        // Both forms write a location without a line alike, so one decides
        // the style only where no location with a line has.
        { "<context><name>C</name><message><location filename=\"a.php\" line=\"3\"/>"
          "<source>a</source></message><message><location filename=\"a.php\"/>"
          "<source>b</source></message></context>",
            "C|a||finished|[]|a.php:3\nC|b||finished|[]|a.php:-1\n", 2 },
        { "<context><name>C</name><message><location filename=\"a.php\"/>"
          "<location filename=\"a.php\"/><source>a</source></message></context>",
            "C|a||finished|[]|a.php:-1 a.php:-1\n", 1 },
        // Only a message's first location changes the document's current file.
        { "<context><name>C</name><message><location filename=\"a.php\" line=\"+1\"/>"
          "<location filename=\"b.php\" line=\"+2\"/><location line=\"+3\"/>"
          "<source>a</source></message>"
          "<message><location line=\"+1\"/><source>b</source></message></context>",
            "C|a||finished|[]|a.php:1 b.php:2 b.php:5\nC|b||finished|[]|a.php:2\n", 1 },
        // Relative sums beyond the range of a line or below 1 add nothing
        // and leave the line map as it was.
        { "<context><name>C</name><message><location filename=\"a.php\" "
          "line=\"+2147483647\"/><location line=\"+1\"/><location line=\"-4294967295\"/>"
          "<source>a</source></message></context>",
            "C|a||finished|[]|a.php:2147483647\n", 1 },
        { "<context><name>C</name><message><location filename=\"a.php\" line=\"-2\"/>"
          "<location line=\"+0\"/><location line=\"+3\"/><location line=\"-3\"/>"
          "<location line=\"-2\"/><location line=\"+4\"/><source>a</source></message>"
          "</context>",
            "C|a||finished|[]|a.php:3 a.php:1 a.php:5\n", 1 },
        // An invalid line leaves the style to the locations before it.
        { "<context><name>C</name><message><location filename=\"a.php\" line=\"4\"/>"
          "<location line=\"-1\"/><source>a</source></message></context>",
            "C|a||finished|[]|a.php:4\n", 2 },
        // Zero is U+0000; a value that does not parse gives nothing.
        { "<context><name>C</name><message><source>a<byte value=\"x7\"/>b<byte value=\"x0\"/>"
          "<byte value=\"9\"/><byte value=\"bad\"/><byte value=\"x1F600\"/><byte value=\"0\"/>"
          "<byte/></source></message></context>",
            u16(u"C|a\u0007b") + QChar(0) + u16(u"\t\uF600") + QChar(0) + u16(u"||finished|[]|\n"),
            0 },
        // A context name holds byte elements as a text does; comments in it
        // are skipped.
        { "<context><name>C<byte value=\"xf\"/>N<!-- c --><byte value=\"x0\"/></name>"
          "<message><source>E</source></message></context>",
            u16(u"C\u000fN") + QChar(0) + QStringLiteral("|E||finished|[]|\n"), 0 },
        { "<context><name>C</name><message><source>S</source><translation variants=\"yes\">"
          "<lengthvariant>long</lengthvariant>\n  <lengthvariant>short</lengthvariant>"
          "</translation></message></context>",
            u16(u"C|S||finished|[long\u2762short]|\n"), 0 },
        // An empty first variant is lost; later empty ones are kept.
        { "<context><name>C</name><message><source>S</source><translation variants=\"yes\">"
          "<lengthvariant></lengthvariant><lengthvariant>a</lengthvariant><lengthvariant/>"
          "<lengthvariant>c</lengthvariant></translation></message></context>",
            u16(u"C|S||finished|[a\u2762\u2762c]|\n"), 0 },
        { "<context><name>C</name><message numerus=\"yes\"><source>%n files</source>"
          "<translation>\n <numerusform>one</numerusform>\n <numerusform variants=\"yes\">"
          "<lengthvariant>many</lengthvariant><lengthvariant>m</lengthvariant></numerusform>"
          "<numerusform/></translation></message></context>",
            u16(u"C|%n files||finished|[one,many\u2762m,]| plural\n"), 0 },
        { "<context><name>C</name><message numerus=\"yes\"><source>p</source>"
          "<translation></translation></message></context>",
            "C|p||finished|[]| plural\n", 0 },
        { "<context encoding=\"UTF-8\"><name>C</name>"
          "<message utf8=\"both\"><source>a</source></message>"
          "<message utf8=\"true\"><source>b</source></message>"
          "<message encoding=\"UTF-8\"><source>c</source></message>"
          "<message utf8=\"false\"><source>d</source></message></context>",
            "C|a||finished|[]| utf8 alsononutf8\nC|b||finished|[]| utf8\n"
            "C|c||finished|[]| utf8\nC|d||finished|[]|\n",
            0 },
        // Comments between elements and in plain texts are skipped; entities,
        // character references and CDATA are text.
        { "<!-- a --><context><!-- b --><name>C<!-- c --></name><message><!-- d -->"
          "<source>&lt;&#xe9;&#233;<![CDATA[<x>]]></source></message></context>",
            u16(u"C|<\u00e9\u00e9<x>||finished|[]|\n"), 0 },
        // Text keeps its white space; a location's content is dropped.
        { "<context><name> C </name><message><location filename=\"a.php\" line=\"3\">x"
          "</location><source> a\n b </source></message></context>",
            " C | a\n b ||finished|[]|a.php:3\n", 2 },
    };
    // The body is printed with each check, since the rows have no names and a failure could not be
    // matched to its row otherwise.
    for (const FeatureRow &row : rows) {
        const auto result = readDocument(tsDocument(row.body));
        EXPECT_TRUE(result.ok) << row.body << "\n" << result.diagnostics.toStdString();
        EXPECT_EQ(result.messages, row.messages) << row.body;
        // Only the location style varies by row. Languages, codec and file extras must stay at
        // their defaults, so a body that sets one of them needs a test of its own, as
        // FileAttributes is.
        EXPECT_EQ(result.attributes,
            QStringLiteral("target= source= codec=ISO-8859-1 locations=%1 extras={}")
                .arg(row.locationStyle))
            << row.body;
    }
}

// Given a catalogue, readDocument adds to it instead of starting with an empty one, and the dump
// then shows the old message first and the new one after it.
TEST(TsReader, AppendsToWhatTheCatalogueHolds)
{
    MessageCatalog catalog;
    // A message built this way starts as unfinished, while one read without a translation element
    // is finished; the expected dump shows both. The empty file name with line -1 gives no
    // location in the dump.
    catalog.append(CatalogMessage(
        QStringLiteral("Old"), QStringLiteral("kept"), QString(), QString(), QString(), -1, {}));
    const auto result = readDocument(
        tsDocument("<context><name>C</name><message><source>new</source></message></context>"),
        &catalog);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.messages, "Old|kept||unfinished|[]|\nC|new||finished|[]|\n");
}

// Unlike a FeatureRow, this holds the whole document, because some rows fail before the TS
// element, need a different DOCTYPE or are cut off before the end.
struct ErrorRow {
    QByteArray document;
    // The complete diagnostics text, not a part of it, so a second message after the first would
    // fail the row.
    const char *diagnostic;
};

// "Parse error at" introduces what the XML reader itself refuses, such as mismatched tags.
// "Unexpected ..." is well-formed XML in a place where the TS format does not allow it. Elements
// that hold plain text only, such as name, can give the bare text of the XML reader without a
// position.
TEST(TsReader, Errors)
{
    // The column counts the characters read on that line: "    <foo/>" ends at 10. For misplaced
    // text it is one further, so "hello" gives 6. Quoted text is cut after 30 characters, the
    // leading newline included. The &undeclared; in a source needs the DOCTYPE with SYSTEM: with
    // an external DTD an undeclared entity is not a well-formedness error, so it reaches the TS
    // reader as an entity. In the row where a comment ends the source, each end tag closes one
    // level too many, until </TS> is left over at column 71.
    const ErrorRow rows[] = {
        { QByteArray(), "Parse error at de.ts:1:0: Premature end of document." },
        { "garbage", "Parse error at de.ts:1:1: Start tag expected." },
        { head + "<html/>", "Unexpected tag <html> at de.ts:3:7" },
        { tsDocument("    <foo/>\n"), "Unexpected tag <foo> at de.ts:4:10" },
        { tsDocument("<context>\n  <name>C</name>\n  this text is longer than thirty characters\n"
                     "</context>\n"),
            "Unexpected characters '\n  this text is longer than th[...]' at de.ts:7:1" },
        { tsDocument("hello"), "Unexpected characters '\nhello' at de.ts:4:6" },
        { tsDocument("<context><message><source>S</source><translation><numerusform/>"
                     "</translation></message></context>"),
            "Unexpected tag <numerusform> at de.ts:4:63" },
        { tsDocument("<context><name>C<b/></name></context>"), "Expected character data." },
        { tsDocument("<context><name>C<byte value=\"x7\"><b/></byte></name></context>"),
            "Unexpected tag <b> at de.ts:4:37" },
        { tsDocument("<context><message><?php echo 1; ?></message></context>"),
            "Unexpected processing instruction at de.ts:4:34" },
        { head + "<TS><context/></TS>\n<?later?>\n",
            "Unexpected processing instruction at de.ts:4:9" },
        { "<!DOCTYPE TS SYSTEM \"ts.dtd\">\n<TS><context><message><source>&undeclared;"
          "</source></message></context></TS>",
            "Unexpected entity '&undeclared;' at de.ts:2:42" },
        { tsDocument("<context><name>&undeclared;</name></context>"),
            // Plain element texts report the XML reader's own text.
            "Entity 'undeclared' not declared." },
        { tsDocument("<context><message><source>a<byte value=\"x7\">b</byte></source>"
                     "</message></context>"),
            "Unexpected characters 'b' at de.ts:4:46" },
        { tsDocument("<context><message><source>a<b>x</b></source></message></context>"),
            "Unexpected tag <b> at de.ts:4:30" },
        { tsDocument("<context><message><translation variants=\"yes\">x</translation></message>"
                     "</context>"),
            "Unexpected characters 'x' at de.ts:4:48" },
        { tsDocument("<context><message><translation variants=\"yes\"><lengthvariant>a"
                     "<lengthvariant/></lengthvariant></translation></message></context>"),
            "Unexpected tag <lengthvariant> at de.ts:4:78" },
        // A comment ends a text; the rest of the element is then out of place.
        { tsDocument("<context><message><source>a<!-- c -->b</source></message></context>"),
            "Unexpected characters 'b' at de.ts:4:39" },
        // ... and when only the end tag is left, the levels are out of step.
        { tsDocument("<context><message><source>a<!-- c --></source></message></context>"),
            "Parse error at de.ts:4:71: Unexpected end tag </TS>." },
        { tsDocument("<context><message><source>a</message></context>"),
            "Parse error at de.ts:4:37: Opening and ending tag mismatch." },
        { head + "<TS version=\"2.0\">\n<context>\n<name>C</name>\n",
            "Parse error at de.ts:6:0: Premature end of document." },
    };
    for (const ErrorRow &row : rows) {
        const auto result = readDocument(row.document);
        EXPECT_FALSE(result.ok) << row.document.toStdString();
        // The expected text is compared word for word, position included, so changing a document
        // above also means recounting its line and column.
        EXPECT_EQ(result.diagnostics, QString::fromUtf8(row.diagnostic))
            << row.document.toStdString();
    }
}

// The name passed as third argument appears in the error in full, directory included. The other
// tests leave it out and get de.ts.
TEST(TsReader, ErrorNamesTheInputFile)
{
    const auto result = readDocument(tsDocument("<x/>"), nullptr, QStringLiteral("/p/ts/fr.ts"));
    EXPECT_EQ(result.diagnostics, "Unexpected tag <x> at /p/ts/fr.ts:4:4");
}

// The catalogue is filled while the document is read and a failure does not roll it back, so what
// came before the bad element can be checked here.
TEST(TsReader, WhatStaysAfterFailure)
{
    const auto result = readDocument(head
        + "<TS version=\"2.0\" language=\"de\" sourcelanguage=\"en\">\n"
          "<defaultcodec>UTF-8</defaultcodec>\n"
          "<extra-k>v</extra-k>\n"
          "<context><name>C</name>\n"
          "<message><location filename=\"a.php\" line=\"+3\"/><source>done</source>"
          "<translation>fertig</translation></message>\n"
          "<message><location filename=\"b.php\" line=\"7\"/><source>cut</source><bad/>"
          "</message>\n"
          "</context></TS>\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.diagnostics, "Unexpected tag <bad> at de.ts:8:72");
    // The message being read is not added; the location style it set stays.
    EXPECT_EQ(result.messages, "C|done||finished|[fertig]|a.php:3\n");
    // The first message's "+3" alone would leave style 1; the 2 comes from line="7" in the message
    // that was never added.
    EXPECT_EQ(result.attributes, "target=de source=en codec=UTF-8 locations=2 extras={k=v}");
}

} // namespace
