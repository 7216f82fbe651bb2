// SPDX-License-Identifier: Apache-2.0
// Tests of the TS text escaping: entities, byte elements, character
// references, the 1.1 legacy codec form, and the agreement of the UTF-8
// appenders with the QString form.
#include "formats/ts/tests/ts_test_support.h"
#include "formats/ts/ts_text_escaping.h"

#include <gtest/gtest.h>

#include <QTextCodec>

namespace {

using tstest::u16;

struct EscapeRow {
    QString input;
    QString expected;
};

TEST(TsTextEscaping, EscapeText)
{
    const EscapeRow rows[] = {
        { QStringLiteral("plain"), QStringLiteral("plain") },
        { QStringLiteral("\"&<>'"), QStringLiteral("&quot;&amp;&lt;&gt;&apos;") },
        { u16(u"a\u0007b"), QStringLiteral("a<byte value=\"x7\"/>b") },
        { u16(u"\u001b"), QStringLiteral("<byte value=\"x1b\"/>") },
        { QString(QChar(0)), QStringLiteral("<byte value=\"x0\"/>") },
        // Tab and line feed survive XML reading as they are.
        { QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc") },
        // A raw carriage return would come back as a line feed.
        { QStringLiteral("a\r\nb"), QStringLiteral("a&#xd;\nb") },
        // Not representable in XML at all; the byte element reads back.
        { u16(u"\uFFFE\uFFFF"), QStringLiteral("<byte value=\"xfffe\"/><byte value=\"xffff\"/>") },
        { u16(u"\u00e9\u20ac\U0001F600"), u16(u"\u00e9\u20ac\U0001F600") },
        { u16(u"\u2762"), u16(u"\u2762") },
        { QString(), QString() },
    };
    for (const EscapeRow &row : rows)
        EXPECT_EQ(escapeText(row.input), row.expected) << row.input.toStdString();
}

TEST(TsTextEscaping, CharacterReference)
{
    const struct {
        uint code;
        const char *expected;
    } rows[] = {
        { 0x0, "<byte value=\"x0\"/>" },
        { 0x1b, "<byte value=\"x1b\"/>" },
        { 0x20, "<byte value=\"x20\"/>" },
        { 0x21, "&#x21;" },
        { 0xe9, "&#xe9;" },
        { 0x10ffff, "&#x10ffff;" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(characterReference(row.code), QLatin1String(row.expected)) << row.code;
}

TEST(TsTextEscaping, EncodeLegacyText)
{
    const struct {
        QString text;
        bool utf8;
        TsVersion version;
        QByteArray codec;
        QString expected;
    } rows[] = {
        { u16(u"R\u00e9sum\u00e9 & co"), false, TsVersion::Ts11, "ISO-8859-1",
            QStringLiteral("R&#xe9;sum&#xe9; &amp; co") },
        { u16(u"\u00e9"), true, TsVersion::Ts11, "ISO-8859-1", u16(u"\u00e9") },
        { u16(u"\u00e9"), false, TsVersion::Ts20, "ISO-8859-1", u16(u"\u00e9") },
        { u16(u"\u00e9"), false, TsVersion::Ts11, "UTF-8", u16(u"\u00e9") },
        { u16(u"\u00e9"), false, TsVersion::Ts11, "no-such-codec", u16(u"\u00e9") },
        // 0x7F itself is written as a reference; byte elements stay ASCII.
        { u16(u"\u007f\u0001"), false, TsVersion::Ts11, "ISO-8859-1",
            QStringLiteral("&#x7f;<byte value=\"x1\"/>") },
        { u16(u"\u20ac"), false, TsVersion::Ts11, "windows-1252", QStringLiteral("&#x80;") },
        // What the codec cannot encode is lost in the legacy form.
        { u16(u"\u65e5"), false, TsVersion::Ts11, "ISO-8859-1", QStringLiteral("?") },
    };
    for (const auto &row : rows)
        EXPECT_EQ(encodeLegacyText(row.text, row.utf8, row.version, row.codec), row.expected)
            << row.text.toStdString() << " codec " << row.codec.toStdString();
}

TEST(TsTextEscaping, LegacyFormStopsAtZeroByte)
{
    // A codec whose bytes contain zeros keeps only what precedes the first.
    QByteArray out;
    appendLegacyCodecText(out, QStringLiteral("AB"), QTextCodec::codecForName("UTF-16BE"));
    EXPECT_EQ(out, QByteArray());
}

TEST(TsTextEscaping, Utf8AppenderAgreesWithEscapeText)
{
    QString longText;
    // Surrogate pairs at every offset around the appender's slice boundary.
    for (int i = 0; i < 5000; ++i)
        longText += (i % 3 == 0) ? u16(u"\U0001F600") : QStringLiteral("x&");
    const QString rows[] = {
        QStringLiteral("plain \"&<>' text"),
        u16(u"\u0001\u001f\t\n\r"),
        u16(u"\u00e9\u07ff\u0800\uffef\ufffe\uffff"),
        u16(u"\U0001F600 \U0010FFFF"),
        longText,
        QString(),
    };
    for (const QString &row : rows) {
        QByteArray out("prefix:");
        appendEscapedUtf8(out, row);
        EXPECT_EQ(out, "prefix:" + escapeText(row).toUtf8()) << row.left(40).toStdString();
    }
}

// UTF-8 has no form for them; the byte element carries the code unit.
TEST(TsTextEscaping, LoneSurrogatesBecomeByteElements)
{
    QString text;
    text += QChar(0xD800);
    text += QLatin1Char('a');
    text += QChar(0xDC00);
    text += QString::fromUtf8("\xf0\x9f\x98\x80"); // a pair stays a character
    QByteArray out;
    appendEscapedUtf8(out, text);
    EXPECT_EQ(out, "<byte value=\"xd800\"/>a<byte value=\"xdc00\"/>\xf0\x9f\x98\x80");
}

TEST(TsTextEscaping, FirstUnholdableInPlainText)
{
    const struct {
        QString input;
        qsizetype expected;
    } rows[] = {
        { QStringLiteral("plain \t\n\r text"), -1 },
        { u16(u"a\u0001b"), 1 },
        { u16(u"ab\ufffe"), 2 },
        { u16(u"\uffff"), 0 },
        { QString::fromUtf8("\xf0\x9f\x98\x80x") + QChar(0xDC00), 3 },
        { QStringLiteral("x") + QChar(0xD800), 1 },
        { QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"), 1 },
    };
    for (const auto &row : rows)
        EXPECT_EQ(firstUnholdableInPlainText(row.input), row.expected) << row.input.toStdString();
}

TEST(TsTextEscaping, AttributeValues)
{
    const struct {
        QString input;
        QByteArray expected;
    } rows[] = {
        { QStringLiteral("a\"b&c<d>e'f"), "a&quot;b&amp;c&lt;d&gt;e&apos;f" },
        // Attribute normalisation would turn these into spaces.
        { QStringLiteral("a\tb\nc\rd"), "a&#x9;b&#xa;c&#xd;d" },
        // No XML form exists for these inside an attribute.
        { u16(u"a\u0001b\uffffc"), "a?b?c" },
        { u16(u"\u00e9"), "\xc3\xa9" },
    };
    for (const auto &row : rows) {
        QByteArray out;
        appendEscapedAttributeUtf8(out, row.input);
        EXPECT_EQ(out, row.expected) << row.input.toStdString();
    }
}

} // namespace
