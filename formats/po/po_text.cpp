// SPDX-License-Identifier: Apache-2.0
// Quoted strings of PO files, written and decoded byte by byte: the writer
// runs over every text of a catalogue, so it converts UTF-16 to UTF-8 and
// escapes in one pass.
#include "formats/po/po_text.h"

#include "catalog/hex_digit.h"

namespace {

// The escape of a character below 0x20 or the quote and backslash, or null.
const char *escapeFor(char16_t character)
{
    switch (character) {
    case u'\0':
        return "\\000";
    case u'\a':
        return "\\a";
    case u'\b':
        return "\\b";
    case u'\t':
        return "\\t";
    case u'\n':
        return "\\n";
    case u'\v':
        return "\\v";
    case u'\f':
        return "\\f";
    case u'\r':
        return "\\r";
    case u'"':
        return "\\\"";
    case u'\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

// UTF-16 to UTF-8, with the escapes of quoted strings when escape is set.
// Written through a pointer into room made beforehand (at most four bytes
// per UTF-16 unit: "\000", or three for a character of the BMP), since
// appending byte by byte checks the capacity every time.
bool appendEncoded(QByteArray &out, QStringView text, bool escape)
{
    // The resize makes room for the worst case and the one at the end cuts it back, so q needs no
    // bounds check. Anyone adding a longer escape must raise the factor of four, or the loop
    // writes past the buffer.
    const qsizetype start = out.size();
    out.resize(start + 4 * text.size());
    char *q = out.data() + start;
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    bool ok = true;
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            if (escape && (c < 0x20 || c == u'"' || c == u'\\')) {
                // Control characters without a named escape, such as U+0001, get null here and
                // fall through to be written as the plain byte.
                if (const char *escaped = escapeFor(c)) {
                    while (*escaped != '\0')
                        *q++ = *escaped++;
                    continue;
                }
            }
            *q++ = char(c);
        } else if (c < 0x800) {
            *q++ = char(0xC0 | (c >> 6));
            *q++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            // A high surrogate at the very end of the text counts as lone too; testing p == end
            // first keeps *p from being read past the text.
            if (p == end || !QChar::isLowSurrogate(*p)) {
                ok = false;
                break;
            }
            // A pair takes two units and gives four bytes, half of the room made for it: D83D DE00
            // is U+1F600 and becomes F0 9F 98 80.
            const char32_t code = QChar::surrogateToUcs4(c, *p++);
            *q++ = char(0xF0 | (code >> 18));
            *q++ = char(0x80 | ((code >> 12) & 0x3F));
            *q++ = char(0x80 | ((code >> 6) & 0x3F));
            *q++ = char(0x80 | (code & 0x3F));
        } else if (QChar::isLowSurrogate(c)) {
            ok = false;
            break;
        } else {
            *q++ = char(0xE0 | (c >> 12));
            *q++ = char(0x80 | ((c >> 6) & 0x3F));
            *q++ = char(0x80 | (c & 0x3F));
        }
    }
    // Runs after a break as well, so on failure out holds the bytes encoded before the lone
    // surrogate and none of the unused room.
    out.resize(q - out.constData());
    return ok;
}

} // namespace

bool appendUtf8(QByteArray &out, QStringView text)
{
    return appendEncoded(out, text, false);
}

bool appendQuotedText(QByteArray &out, QStringView text)
{
    out += '"';
    const bool ok = appendEncoded(out, text, true);
    out += '"';
    return ok;
}

bool appendPoString(QByteArray &out, const char *prefix, const char *keyword, QStringView text)
{
    out += prefix;
    out += keyword;
    const qsizetype firstBreak = text.indexOf(u'\n');
    // A line feed as the last character does not call for the multi-line form: "a\n" stays on the
    // keyword's line, while "a\nb" and "\n\n" are split. Without a line feed, indexOf gives -1,
    // which also covers the empty text, written as "".
    if (firstBreak < 0 || firstBreak == text.size() - 1) {
        out += ' ';
        const bool ok = appendQuotedText(out, text);
        out += '\n';
        return ok;
    }
    out += " \"\"\n";
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lineBreak = text.indexOf(u'\n', start);
        // The line feed belongs to the string it ends, so "a\nb" gives "a\n" and then "b". A text
        // ending in a line feed leaves start at text.size() and ends the loop without an empty
        // last string.
        const qsizetype end = lineBreak < 0 ? text.size() : lineBreak + 1;
        out += prefix;
        if (!appendQuotedText(out, text.sliced(start, end - start)))
            return false;
        out += '\n';
        start = end;
    }
    return true;
}

bool decodeQuotedString(QByteArrayView text, qsizetype *position, QByteArray &out, QString *error)
{
    const char *const begin = text.data();
    // The opening quote is skipped without a look at it, so the caller must have found it at
    // *position. On failure *position stays where it was, while out keeps the bytes decoded up to
    // the fault.
    const char *p = begin + *position + 1;
    const char *const end = begin + text.size();
    // Start of the plain bytes not yet copied. They are appended in one go when an escape or the
    // closing quote is met, so for ab\tc the appends are "ab", the tab and "c".
    const char *run = p;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            out.append(run, p - run);
            *position = p + 1 - begin;
            return true;
        }
        if (c != '\\') {
            ++p;
            continue;
        }
        out.append(run, p - run);
        // A backslash as the last byte has nothing to escape and is reported as an unterminated
        // string.
        if (++p == end)
            break;
        const char escaped = *p++;
        switch (escaped) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case '"':
        case '\\':
        case '\'':
        case '?':
            out += escaped;
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Takes two digits at most, so \x41B is the byte 0x41 followed by a plain B.
            while (p < end && digits < 2 && hexDigitValue(*p) >= 0) {
                value = value * 16 + hexDigitValue(*p++);
                ++digits;
            }
            if (digits == 0) {
                *error = QStringLiteral("Invalid escape sequence \\x");
                return false;
            }
            // The value is one byte and not a character: in a UTF-8 file it takes \xC3\xA9 to give
            // the single character U+00E9.
            out += char(value);
            break;
        }
        default:
            if (escaped >= '0' && escaped <= '7') {
                int value = escaped - '0';
                // The first digit is already in value, so up to two more follow: \101 is 1*64 +
                // 0*8 + 1 = 65. The writer's \000 uses all three digits, so a digit after U+0000
                // in the text is not drawn into the escape.
                for (int digits = 1; digits < 3 && p < end && *p >= '0' && *p <= '7'; ++digits)
                    value = value * 8 + (*p++ - '0');
                // Three octal digits reach 0777, which is more than a byte; the mask keeps the low
                // eight bits, so \400 becomes 0.
                out += char(value & 0xFF);
                break;
            }
            *error = QStringLiteral("Invalid escape sequence \\%1").arg(QLatin1Char(escaped));
            return false;
        }
        // The next run starts behind the whole escape, digits included; otherwise its source
        // characters would be copied as well.
        run = p;
    }
    *error = QStringLiteral("Unterminated string");
    return false;
}
