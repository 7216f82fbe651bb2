// Quoted PHP string literals: the end search and the escape decoders.
#include "formats/php/php_string_literal.h"

#include "formats/php/php_search_kernels.h"

namespace {

inline bool isOctalDigit(int c)
{
    return c >= '0' && c <= '7';
}

inline int hexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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

// Only digits are read past the character after the backslash.
QStringView decodePhpDoubleQuoted(
    QStringView body, bool quoteEscape, QString &buffer, bool *hasVariable)
{
    const char16_t *p = body.utf16();
    const char16_t *const end = p + body.size();
    if (findChar(p, end, u'\\') == end) {
        *hasVariable = findChar(p, end, u'$') != end;
        return body;
    }
    bool variable = false;
    buffer.resize(0);
    while (p != end) {
        if (*p != u'\\') {
            if (*p == u'$')
                variable = true;
            buffer.append(QChar(*p++));
            continue;
        }
        if (++p == end) { // only in a heredoc body: the backslash stays
            buffer.append(u'\\');
            break;
        }
        const char16_t c = *p++;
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
            buffer.append(QChar(char16_t(value & 0xff)));
            break;
        }
        case u'x': {
            int value = p != end ? hexDigitValue(*p) : -1;
            if (value < 0) {
                buffer.append(QLatin1String("\\x")); // the character after it is an ordinary one
                break;
            }
            ++p;
            if (p != end && hexDigitValue(*p) >= 0)
                value = value * 16 + hexDigitValue(*p++);
            buffer.append(QChar(char16_t(value)));
            break;
        }
        case u'n':
            buffer.append(u'\n');
            break;
        case u'r':
            buffer.append(u'\r');
            break;
        case u't':
            buffer.append(u'\t');
            break;
        case u'v':
            buffer.append(u'\v');
            break;
        case u'f':
            buffer.append(u'\f');
            break;
        case u'\\':
        case u'$':
            buffer.append(QChar(c));
            break;
        case u'"':
            if (quoteEscape) {
                buffer.append(u'"');
                break;
            }
            Q_FALLTHROUGH();
        default:
            buffer.append(u'\\');
            buffer.append(QChar(c));
            break;
        }
    }
    *hasVariable = variable;
    return buffer;
}
