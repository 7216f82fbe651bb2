// SPDX-License-Identifier: Apache-2.0
// Quoted PHP string literals: the end search and the escape decoders.
#include "formats/php/php_string_literal.h"

#include "catalog/hex_digit.h"
#include "formats/php/php_search_kernels.h"

#include <QByteArray>
#include <QUtf8StringView>

namespace {

inline bool isOctalDigit(int c)
{
    return c >= '0' && c <= '7';
}

} // namespace

// The escapes that read further characters read only digits, so a backslash
// taking the next character is all the search needs to know.
qsizetype phpStringLiteralEnd(const char16_t *data, qsizetype index, qsizetype limit)
{
    const char16_t quote = data[index];
    const char16_t *const end = data + limit;
    const char16_t *p = data + index + 1;
    for (;;) {
        p = findEither(p, end, quote, u'\\');
        if (p == end)
            return -1;
        if (*p == quote)
            return p - data;
        if (end - p <= 2) // nothing after the backslash and the character it takes
            return -1;
        p += 2;
    }
}

// The body comes from phpStringLiteralEnd, so every backslash in it has a
// character after it.
QStringView decodePhpSingleQuoted(QStringView body, QString &buffer)
{
    const char16_t *p = body.utf16();
    const char16_t *const end = p + body.size();
    const char16_t *backslash = findChar(p, end, u'\\');
    if (backslash == end)
        return body;
    buffer.resize(0);
    while (backslash != end) {
        buffer.append(QStringView(p, backslash - p));
        const char16_t c = backslash[1];
        if (c != u'\\' && c != u'\'')
            buffer.append(u'\\');
        buffer.append(QChar(c));
        p = backslash + 2;
        backslash = findChar(p, end, u'\\');
    }
    buffer.append(QStringView(p, end - p));
    return buffer;
}

namespace {

// Where decodeEscapes puts the value. The UTF-16 sink builds the value at
// once and gives up at the first byte from 0x80 on or a surrogate code
// point, which only make sense as bytes read together with their
// neighbours; the byte sink then builds the literal's bytes as PHP does,
// the characters written in the source as their UTF-8 bytes.
class Utf16Sink {
public:
    explicit Utf16Sink(QString &buffer)
        : m_buffer(buffer)
    {
        m_buffer.resize(0);
    }
    void append(QStringView run) { m_buffer.append(run); }
    void append(char16_t c) { m_buffer.append(QChar(c)); }
    bool appendByte(int byte)
    {
        if (byte >= 0x80)
            return false;
        m_buffer.append(QChar(char16_t(byte)));
        return true;
    }
    bool appendCodePoint(char32_t codePoint)
    {
        if (codePoint >= 0xd800 && codePoint <= 0xdfff)
            return false;
        if (codePoint < 0x10000) {
            m_buffer.append(QChar(char16_t(codePoint)));
        } else {
            m_buffer.append(QChar(QChar::highSurrogate(codePoint)));
            m_buffer.append(QChar(QChar::lowSurrogate(codePoint)));
        }
        return true;
    }

private:
    QString &m_buffer;
};

class ByteSink {
public:
    explicit ByteSink(QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    void append(QStringView run) { m_bytes.append(run.toUtf8()); }
    void append(char16_t c) { append(QStringView(&c, 1)); }
    bool appendByte(int byte)
    {
        m_bytes.append(char(byte));
        return true;
    }
    // Surrogates too get their three bytes, which are then invalid UTF-8.
    bool appendCodePoint(char32_t codePoint)
    {
        if (codePoint < 0x80) {
            m_bytes.append(char(codePoint));
        } else if (codePoint < 0x800) {
            m_bytes.append(char(0xc0 | (codePoint >> 6)));
            m_bytes.append(char(0x80 | (codePoint & 0x3f)));
        } else if (codePoint < 0x10000) {
            m_bytes.append(char(0xe0 | (codePoint >> 12)));
            m_bytes.append(char(0x80 | ((codePoint >> 6) & 0x3f)));
            m_bytes.append(char(0x80 | (codePoint & 0x3f)));
        } else {
            m_bytes.append(char(0xf0 | (codePoint >> 18)));
            m_bytes.append(char(0x80 | ((codePoint >> 12) & 0x3f)));
            m_bytes.append(char(0x80 | ((codePoint >> 6) & 0x3f)));
            m_bytes.append(char(0x80 | (codePoint & 0x3f)));
        }
        return true;
    }

private:
    QByteArray &m_bytes;
};

// The code point of a "\u{...}" escape whose '{' is at p, and *after set past
// its '}'; -1 when PHP refuses it (no digits, another character before the
// '}', a value beyond U+10FFFF).
qint64 unicodeEscapeValue(const char16_t *p, const char16_t *end, const char16_t **after)
{
    qint64 value = 0;
    const char16_t *digit = p + 1;
    for (; digit != end && hexDigitValue(*digit) >= 0; ++digit) {
        value = value * 16 + hexDigitValue(*digit);
        if (value > 0x10ffff)
            return -1;
    }
    if (digit == p + 1 || digit == end || *digit != u'}')
        return -1;
    *after = digit + 1;
    return value;
}

// The escape table of double-quoted literals; a heredoc body goes through it
// as well. False when the sink gives up.
template <typename Sink>
bool decodeEscapes(QStringView body, bool quoteEscape, Sink &sink, bool *hasVariable)
{
    const char16_t *p = body.utf16();
    const char16_t *const end = p + body.size();
    bool variable = false;
    while (p != end) {
        const char16_t *const backslash = findChar(p, end, u'\\');
        if (!variable && findChar(p, backslash, u'$') != backslash)
            variable = true;
        sink.append(QStringView(p, backslash - p));
        p = backslash;
        if (p == end)
            break;
        if (++p == end) { // only in a heredoc body: the backslash stays
            sink.append(u'\\');
            break;
        }
        const char16_t c = *p++;
        bool kept = true;
        switch (c) {
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7': {
            int value = c - u'0';
            for (int digits = 1; digits < 3 && p != end && isOctalDigit(*p); ++digits)
                value = value * 8 + (*p++ - u'0');
            kept = sink.appendByte(value & 0xff);
            break;
        }
        case u'x': {
            int value = p != end ? hexDigitValue(*p) : -1;
            if (value < 0) {
                sink.append(QStringView(u"\\x")); // the character after it is an ordinary one
                break;
            }
            ++p;
            if (p != end && hexDigitValue(*p) >= 0)
                value = value * 16 + hexDigitValue(*p++);
            kept = sink.appendByte(value);
            break;
        }
        case u'u': {
            // PHP keeps a "\u" without '{' as written and refuses to compile
            // a bad "\u{"; the loader keeps both as written.
            const char16_t *after = nullptr;
            const qint64 codePoint
                = p != end && *p == u'{' ? unicodeEscapeValue(p, end, &after) : -1;
            if (codePoint < 0) {
                sink.append(QStringView(u"\\u"));
                break;
            }
            p = after;
            kept = sink.appendCodePoint(char32_t(codePoint));
            break;
        }
        case u'n':
            sink.append(u'\n');
            break;
        case u'r':
            sink.append(u'\r');
            break;
        case u't':
            sink.append(u'\t');
            break;
        case u'v':
            sink.append(u'\v');
            break;
        case u'f':
            sink.append(u'\f');
            break;
        case u'e':
            sink.append(u'\x1b');
            break;
        case u'\\':
        case u'$':
            sink.append(c);
            break;
        case u'"':
            if (quoteEscape) {
                sink.append(u'"');
                break;
            }
            Q_FALLTHROUGH();
        default:
            sink.append(u'\\');
            sink.append(c);
            break;
        }
        if (!kept)
            return false;
    }
    *hasVariable = variable;
    return true;
}

} // namespace

PhpStringValue decodePhpDoubleQuoted(QStringView body, bool quoteEscape, QString &buffer)
{
    PhpStringValue value;
    const char16_t *const begin = body.utf16();
    const char16_t *const end = begin + body.size();
    if (findChar(begin, end, u'\\') == end) {
        value.text = body;
        value.hasVariable = findChar(begin, end, u'$') != end;
        return value;
    }
    Utf16Sink characters(buffer);
    if (!decodeEscapes(body, quoteEscape, characters, &value.hasVariable)) {
        QByteArray bytes;
        ByteSink byteSink(bytes);
        decodeEscapes(body, quoteEscape, byteSink, &value.hasVariable);
        value.validUtf8 = QUtf8StringView(bytes).isValidUtf8();
        buffer = QString::fromUtf8(bytes);
    }
    value.text = buffer;
    return value;
}
