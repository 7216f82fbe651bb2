// SPDX-License-Identifier: Apache-2.0
// Token scanner of the TS reader's fast path. Texts and attribute values
// are searched sixteen bytes at a time for the bytes that need a closer look
// (markup, references, line ends, control characters, non-ASCII); UTF-8 is
// validated as it is met, so a document that is not valid UTF-8 is given up.
#include "formats/ts/ts_fast_xml.h"

#include "formats/ts/ts_repeated_names.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace FastXml {

namespace {

bool isXmlSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Letters and '_' may open a name; digits, '-' and '.' may only follow, which is why nameCharTable
// builds on this test and adds them.
constexpr bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Names are ASCII without colons: letters, digits, '_', '-', '.'.
struct NameCharTable {
    // Filled at compile time with one entry per byte value, so a name is scanned with one lookup
    // per byte. Bytes from 0x80 up stay false, which ends a name at non-ASCII.
    bool chars[256] = {};
    constexpr NameCharTable()
    {
        for (int c = 0; c < 256; ++c)
            chars[c] = isNameStart(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9')
                || c == '-' || c == '.';
    }
};
constexpr NameCharTable nameCharTable;

bool isNameChar(unsigned char c)
{
    return nameCharTable.chars[c];
}

// Position of the first byte from p on that is below 0x20, at least 0x80,
// or one of the three given characters; end when there is none. Clears
// spaceOnly when a skipped byte is not a space.
const char *findSpecial(
    const char *p, const char *end, char first, char second, char third, bool &spaceOnly)
{
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(0x20);
    // Each searched character in all sixteen lanes.
    const __m128i firstCharacters = _mm_set1_epi8(first);
    const __m128i secondCharacters = _mm_set1_epi8(second);
    const __m128i thirdCharacters = _mm_set1_epi8(third);
    const __m128i space = _mm_set1_epi8(' ');
    // A block is loaded only while sixteen bytes remain, so the load cannot read past end; a
    // shorter tail goes to the byte loop below.
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Signed comparison: bytes of 0x80 and above count as negative.
        const __m128i special = _mm_or_si128(_mm_cmplt_epi8(v, low),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, firstCharacters),
                             _mm_cmpeq_epi8(v, secondCharacters)),
                _mm_cmpeq_epi8(v, thirdCharacters)));
        // Bit n of the mask stands for byte n of the block, so the lowest set bit is the first
        // special byte in document order.
        const unsigned specialMask = unsigned(_mm_movemask_epi8(special));
        // The complement also sets the bits above the sixteen lanes; without the 0xFFFF mask a
        // block of spaces would look as if it held something else.
        const unsigned otherMask = unsigned(~_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))) & 0xFFFF;
        if (specialMask == 0) {
            if (otherMask)
                spaceOnly = false;
            p += 16;
            continue;
        }
        // The count of trailing zeros is undefined for 0, so the empty mask has to be handled
        // first, as above.
        const int at = __builtin_ctz(specialMask);
        // Bytes at or after the found one must not affect spaceOnly, since they are not skipped.
        // With at = 3 the mask is 0b111 and covers bytes 0 to 2.
        if (otherMask & ((1u << at) - 1))
            spaceOnly = false;
        return p + at;
    }
#endif
    // Applies the same rule byte by byte, to the last fifteen bytes at most with SSE2 and to the
    // whole range without it.
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80 || c == static_cast<unsigned char>(first)
            || c == static_cast<unsigned char>(second) || c == static_cast<unsigned char>(third))
            return p;
        if (c != ' ')
            spaceOnly = false;
    }
    return p;
}

// The character range of XML 1.0. Character references are checked against it, so "&#0;" or a
// reference to a surrogate is refused.
bool isXmlChar(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Length of the valid UTF-8 sequence of an XML character at p (lead byte
// >= 0x80), or 0. Overlong forms, surrogates, values above U+10FFFF and the
// non-characters U+FFFE and U+FFFF are refused.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only spell overlong forms of ASCII.
    // Stray continuation bytes also fall through to the final 0.
    if (c >= 0xC2 && c <= 0xDF)
        return end - p >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
            return 0;
        const uint code = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        // The value is checked after decoding: E0 80 80 gives 0, below 0x800 and so overlong, and
        // ED A0 80 gives 0xD800, a surrogate.
        if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
            return 0;
        const uint code
            = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        // The lead byte alone does not settle the range: F0 can still start an overlong form and
        // F4 a value above U+10FFFF.
        return code >= 0x10000 && code <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

// Parses the reference after '&' at p (p points at '&'); returns the end of
// the reference (after ';') and the character, or nullptr.
const char *parseReference(const char *p, const char *end, uint &code)
{
    ++p;
    auto entity = [&](const char *name, uint value) -> const char * {
        const size_t length = std::strlen(name);
        // The strict comparison leaves room for the ';', so reading p[length] stays inside the
        // buffer.
        if (size_t(end - p) > length && std::memcmp(p, name, length) == 0 && p[length] == ';') {
            code = value;
            return p + length + 1;
        }
        return nullptr;
    };
    // An '&' as the last byte ends here, before *p is read.
    if (p >= end)
        return nullptr;
    if (*p != '#') {
        if (const char *next = entity("lt", '<'))
            return next;
        if (const char *next = entity("gt", '>'))
            return next;
        if (const char *next = entity("amp", '&'))
            return next;
        if (const char *next = entity("apos", '\''))
            return next;
        return entity("quot", '"');
    }
    ++p;
    // Only a lowercase 'x' marks a hexadecimal reference; "&#X41;" fails at the digit test below.
    const bool hex = p < end && *p == 'x';
    if (hex)
        ++p;
    uint value = 0;
    int digits = 0;
    for (; p < end && *p != ';'; ++p, ++digits) {
        const unsigned char c = *p;
        uint digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return nullptr;
        // Long runs of leading zeros are valid XML but not worth the doubt.
        if (digits >= 8)
            return nullptr;
        // At most eight digits get this far, so the value fits 32 bits without wrapping: FFFFFFFF
        // in hexadecimal, 99999999 in decimal.
        value = value * (hex ? 16 : 10) + digit;
    }
    // Refuses a reference cut off by the end of the data, one without digits such as "&#;", and
    // one naming a character XML does not allow.
    if (p >= end || digits == 0 || !isXmlChar(value))
        return nullptr;
    code = value;
    return p + 1;
}

// Writes one UTF-16 unit, or a surrogate pair above U+FFFF, and moves out past it. U+1F600 less
// 0x10000 is 0xF600, which gives 0xD83D and 0xDE00. The caller provides the room.
void appendCode(char16_t *&out, uint code)
{
    if (code >= 0x10000) {
        code -= 0x10000;
        *out++ = char16_t(0xD800 + (code >> 10));
        *out++ = char16_t(0xDC00 + (code & 0x3FF));
    } else {
        *out++ = char16_t(code);
    }
}

// Decodes validated bytes: UTF-8, references, line ends normalised to line
// feeds; in attribute values tabs and line ends become spaces (references
// stay as they are).
void decode(Span span, bool attribute, QString &out)
{
    // Every byte gives at most one UTF-16 unit (four-byte sequences and
    // references above U+FFFF give two from at least four bytes).
    out.resize(span.size());
    // Taken after the resize, since resizing may move the string's memory; the pointer then holds
    // until the final resize below.
    char16_t *start = reinterpret_cast<char16_t *>(out.data());
    char16_t *o = start;
    const char *p = span.begin;
    const char *end = span.end;
    while (p < end) {
#if defined(__SSE2__)
        // Runs of printable ASCII widen sixteen bytes at a time.
        const __m128i low = _mm_set1_epi8(0x20);
        const __m128i ampersand = _mm_set1_epi8('&');
        const __m128i zero = _mm_setzero_si128();
        // The output never runs ahead of the input, because no byte yields more than one unit, so
        // with sixteen input bytes left there is room to store sixteen units.
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const unsigned mask = unsigned(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpeq_epi8(v, ampersand))));
            if (mask != 0) {
                // Copies the ASCII bytes before the first special one, then leaves the block loop
                // so that the code below handles that byte.
                for (int n = __builtin_ctz(mask); n > 0; --n)
                    *o++ = char16_t(static_cast<unsigned char>(*p++));
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(v, zero));
            p += 16;
            o += 16;
        }
        // The block loop can consume the input exactly; without this test the next line would read
        // past the end.
        if (p >= end)
            break;
#endif
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c == '&') {
                uint code = 0;
                // The result is not tested for nullptr: the span must have passed the scanner,
                // which accepted this reference with the same function and advanced past it.
                p = parseReference(p, end, code);
                appendCode(o, code);
                continue;
            }
            if (c == '\r') {
                // A carriage return and a following line feed count as one line end, so "a\r\nb"
                // decodes to three units.
                ++p;
                if (p < end && *p == '\n')
                    ++p;
                *o++ = attribute ? u' ' : u'\n';
                continue;
            }
            *o++ = (attribute && (c == '\t' || c == '\n')) ? u' ' : char16_t(c);
            ++p;
            continue;
        }
        // The lead byte alone picks the length, and the continuation bytes are read without a
        // bounds check; this relies on the scanner having validated the sequence.
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        if (c < 0xE0) {
            *o++ = char16_t(((c & 0x1Fu) << 6) | (u[1] & 0x3Fu));
            p += 2;
        } else if (c < 0xF0) {
            *o++ = char16_t(((c & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu));
            p += 3;
        } else {
            appendCode(o,
                ((c & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6)
                    | (u[3] & 0x3Fu));
            p += 4;
        }
    }
    // Cuts the string to what was written: "&amp;" reserved five units and used one.
    out.resize(o - start);
}

QString decodedTextOf(const Text &text)
{
    // Plain text may still hold non-ASCII characters, so it is converted as UTF-8. Tabs and line
    // feeds need no change in text and do not prevent this shortcut.
    if (text.plain)
        return QString::fromUtf8(text.raw.begin, text.raw.size());
    QString out;
    decode(text.raw, false, out);
    return out;
}

QString decodedAttributeOf(const Attribute &attribute)
{
    // A plain value is pure ASCII, since scanAttributeValue clears the flag at the first non-ASCII
    // byte, so the cheaper Latin-1 conversion gives the same string.
    if (attribute.plain)
        return QString::fromLatin1(attribute.value.begin, attribute.value.size());
    QString out;
    decode(attribute.value, true, out);
    return out;
}

} // namespace

void Scanner::skipSpace()
{
    while (m_p < m_end && isXmlSpace(*m_p))
        ++m_p;
}

QString Scanner::decodedAttribute(const Attribute &attribute)
{
    return decodedAttributeOf(attribute);
}

QString Scanner::decodedText() const
{
    return decodedTextOf(m_text);
}

// Leaves the position alone on failure. The name ends at the first byte outside the table, so for
// "a:b" it yields "a" and the caller then gives up at the colon.
bool Scanner::scanName(Span &name)
{
    if (m_p >= m_end || !isNameStart(*m_p))
        return false;
    name.begin = m_p++;
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    name.end = m_p;
    return true;
}

// Expects the position at the opening quote and leaves it after the closing one. It validates the
// value and notes whether it needs decoding, but decodes nothing itself.
bool Scanner::scanAttributeValue(Attribute &attribute)
{
    const char quote = *m_p++;
    attribute.value.begin = m_p;
    bool plain = true;
    bool ignored = true;
    // The opening quote is among the searched bytes, so the other kind of quote passes through as
    // ordinary content.
    while ((m_p = findSpecial(m_p, m_end, quote, '&', '<', ignored)) < m_end) {
        const unsigned char c = *m_p;
        if (c == static_cast<unsigned char>(quote)) {
            attribute.value.end = m_p++;
            attribute.plain = plain;
            return true;
        }
        if (c >= 0x80) {
            const int length = utf8SequenceLength(reinterpret_cast<const unsigned char *>(m_p),
                reinterpret_cast<const unsigned char *>(m_end));
            if (length == 0)
                return false;
            m_p += length;
            plain = false;
            continue;
        }
        if (c == '&') {
            uint code = 0;
            const char *next = parseReference(m_p, m_end, code);
            if (!next)
                return false;
            m_p = next;
            plain = false;
            continue;
        }
        // '<', or a byte below 0x20
        if (c != '\t' && c != '\n' && c != '\r')
            return false;
        // Tabs and line ends are legal here but decode to spaces, so the raw bytes are no longer
        // the value.
        plain = false;
        ++m_p;
    }
    return false;
}

// Reads a tag from '<' to its closing '>', filling m_name and m_attributes, which stay valid until
// the next tag replaces them. The spans point into the document's bytes, so those must outlive the
// scanner's use.
Scanner::Token Scanner::scanStartTag()
{
    constexpr qsizetype directlyCompared = 16;
    ++m_p; // '<'
    if (!scanName(m_name))
        return Token::GiveUp;
    m_attributes.clear();
    for (;;) {
        // Remembered to tell whether white space was present: in a="1"b="2" none precedes b, and
        // the tag is refused.
        const char *beforeSpace = m_p;
        skipSpace();
        if (m_p >= m_end)
            return Token::GiveUp;
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (*m_p == '/') {
            if (m_end - m_p < 2 || m_p[1] != '>')
                return Token::GiveUp;
            m_p += 2;
            // An empty element such as <x/> yields two tokens: Start now, and End from the
            // following call of next().
            m_pendingEnd = true;
            break;
        }
        // Attributes are separated from the name and from each other.
        if (m_p == beforeSpace)
            return Token::GiveUp;
        Attribute attribute;
        if (!scanName(attribute.name) || attribute.name.is("xmlns"))
            return Token::GiveUp;
        skipSpace();
        if (m_p >= m_end || *m_p != '=')
            return Token::GiveUp;
        ++m_p;
        skipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return Token::GiveUp;
        if (!scanAttributeValue(attribute))
            return Token::GiveUp;
        // A few attributes are compared with each other directly, many
        // at the end of the tag (in linear time).
        if (qsizetype(m_attributes.size()) < directlyCompared) {
            for (const Attribute &earlier : m_attributes) {
                if (earlier.name.size() == attribute.name.size()
                    && std::memcmp(
                           earlier.name.begin, attribute.name.begin, size_t(attribute.name.size()))
                        == 0)
                    return Token::GiveUp;
            }
        }
        m_attributes.push_back(attribute);
    }
    // The first sixteen attributes were compared as they arrived; from the seventeenth on nothing
    // was, so the complete set is checked here.
    if (qsizetype(m_attributes.size()) > directlyCompared
        && hasRepeatedName(m_attributes.data(), qsizetype(m_attributes.size())))
        return Token::GiveUp;
    // Pushed for self-closing tags too, because next() takes the name of the pending end from this
    // stack.
    m_open.append(m_name);
    return Token::Start;
}

// Takes the expected name from the top of m_open, so a wrongly nested end tag is refused here and
// callers can rely on balanced Start and End tokens.
Scanner::Token Scanner::scanEndTag()
{
    m_p += 2; // "</"
    if (m_open.isEmpty())
        return Token::GiveUp;
    // Only the open element's name can follow: compared in place, not scanned.
    const Span &open = m_open.last();
    const qsizetype size = open.size();
    if (m_end - m_p < size || std::memcmp(m_p, open.begin, size_t(size)) != 0)
        return Token::GiveUp;
    m_p += size;
    // Rejects a longer name that merely begins with the open one: with "message" open,
    // "</messages>" matches seven bytes and then meets 's'.
    if (m_p < m_end && isNameChar(*m_p))
        return Token::GiveUp;
    skipSpace();
    if (m_p >= m_end || *m_p != '>')
        return Token::GiveUp;
    ++m_p;
    // The name is copied before the removal, because open refers to the element about to be taken
    // off the stack.
    m_name = open;
    m_open.removeLast();
    return Token::End;
}

// Moves past the comment without keeping its content, though the bytes are still checked for valid
// UTF-8 and control characters. A comment that is never closed returns false.
bool Scanner::scanComment()
{
    m_p += 4; // "<!--"
    while (m_p < m_end) {
        const unsigned char c = *m_p;
        if (c == '-' && m_end - m_p >= 2 && m_p[1] == '-') {
            // "--" may only close the comment.
            if (m_end - m_p < 3 || m_p[2] != '>')
                return false;
            m_p += 3;
            return true;
        }
        if (c >= 0x80) {
            const int length = utf8SequenceLength(reinterpret_cast<const unsigned char *>(m_p),
                reinterpret_cast<const unsigned char *>(m_end));
            if (length == 0)
                return false;
            m_p += length;
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        ++m_p;
    }
    return false;
}

// Validates the run up to the next '<' or the end of the data and records how it may be converted.
// Reaching the end is not a failure here; the next call of next() decides what it means.
Scanner::Token Scanner::scanText()
{
    m_text.raw.begin = m_p;
    bool plain = true;
    bool blank = true;
    while ((m_p = findSpecial(m_p, m_end, '<', '&', ']', blank)) < m_end) {
        const unsigned char c = *m_p;
        if (c == '<')
            break;
        if (c >= 0x80) {
            const int length = utf8SequenceLength(reinterpret_cast<const unsigned char *>(m_p),
                reinterpret_cast<const unsigned char *>(m_end));
            if (length == 0)
                return Token::GiveUp;
            // QString::fromUtf8 would drop a byte-order mark at the start.
            if (c == 0xEF && m_p[1] == char(0xBB) && m_p[2] == char(0xBF))
                plain = false;
            m_p += length;
            blank = false;
            continue;
        }
        if (c == '&') {
            uint code = 0;
            const char *next = parseReference(m_p, m_end, code);
            if (!next)
                return Token::GiveUp;
            m_p = next;
            plain = false;
            // A reference counts as not blank even when it names a space; isBlankText decodes such
            // a text to find out.
            blank = false;
            continue;
        }
        if (c == ']') {
            blank = false;
            // XML forbids "]]>" in character data, while a single ']' or "]]" is ordinary text.
            if (m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>')
                return Token::GiveUp;
        } else if (c == '\r') {
            // The conversion of plain text would keep the carriage return, so it has to go through
            // decode. It still counts as blank.
            plain = false;
        } else if (c != '\t' && c != '\n') {
            return Token::GiveUp;
        }
        ++m_p;
    }
    m_text.raw.end = m_p;
    m_text.plain = plain;
    m_text.blankBytes = blank;
    return Token::Text;
}

Scanner::Token Scanner::next()
{
    // Comes before the end-of-data test, since a self-closing tag may be the last thing in a piece
    // and its End must still be delivered.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = m_open.last();
        m_open.removeLast();
        return Token::End;
    }
    // Running out of bytes is expected only for a piece that others follow. In the last piece it
    // gives up, so what follows the root is read with scanTrailer, not with this method.
    if (m_p >= m_end)
        return m_endsPiece ? Token::PieceEnd : Token::GiveUp;
    if (*m_p != '<')
        return scanText();
    if (m_end - m_p < 2)
        return Token::GiveUp;
    if (m_p[1] == '/')
        return scanEndTag();
    if (m_p[1] == '!') {
        if (m_end - m_p >= 4 && m_p[2] == '-' && m_p[3] == '-')
            return scanComment() ? Token::Comment : Token::GiveUp;
        // Covers CDATA sections, and also a document type, which scanProlog accepts only ahead of
        // the root.
        return Token::GiveUp;
    }
    if (m_p[1] == '?')
        return Token::GiveUp;
    return scanStartTag();
}

bool Scanner::scanXmlDeclaration()
{
    // "<?xml" S "version" Eq "1.0" (S "encoding" Eq "UTF-8")? S? "?>"
    m_p += 5;
    // Reads one name="value" pair with the white space required before it. On failure the position
    // may already have moved, so a caller that wants to go on must restore it.
    auto pseudoAttribute = [&](const char *name, Span &value) {
        const char *before = m_p;
        skipSpace();
        if (m_p == before)
            return false;
        Span scanned;
        if (!scanName(scanned) || !scanned.is(name))
            return false;
        skipSpace();
        if (m_p >= m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        value.begin = m_p;
        while (m_p < m_end && *m_p != quote) {
            // Values are limited to name characters, which is enough for "1.0" and "UTF-8" and
            // refuses the rest early.
            if (!isNameChar(*m_p))
                return false;
            ++m_p;
        }
        if (m_p >= m_end)
            return false;
        value.end = m_p++;
        return true;
    };
    Span version;
    if (!pseudoAttribute("version", version) || !version.is("1.0"))
        return false;
    const char *afterVersion = m_p;
    Span encoding;
    if (pseudoAttribute("encoding", encoding)) {
        // The encoding name is compared without regard to case, so "utf-8" and "UTF-8" both pass.
        if (encoding.size() != 5 || QByteArray(encoding.begin, 5).toLower() != "utf-8")
            return false;
    } else {
        // Goes back to just after the version, as the encoding is optional. With standalone="yes"
        // there instead, the test for "?>" below then fails and the document is given up.
        m_p = afterVersion;
    }
    skipSpace();
    if (m_end - m_p < 2 || m_p[0] != '?' || m_p[1] != '>')
        return false;
    m_p += 2;
    return true;
}

bool Scanner::scanDoctype()
{
    // "<!DOCTYPE" S Name S? ">"
    m_p += 9;
    const char *before = m_p;
    skipSpace();
    Span name;
    // The unchanged position means no white space followed "<!DOCTYPE". After the name only white
    // space and '>' may come, so an identifier or an internal subset returns false.
    if (m_p == before || !scanName(name))
        return false;
    skipSpace();
    if (m_p >= m_end || *m_p != '>')
        return false;
    ++m_p;
    return true;
}

bool Scanner::scanProlog()
{
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
        m_p += 3;
    // The declaration is looked for before white space is skipped, as it may stand only at the
    // very start. The space after "<?xml" keeps "<?xml-stylesheet" from being taken for one; that
    // is refused in the loop below.
    if (m_end - m_p >= 6 && std::memcmp(m_p, "<?xml", 5) == 0 && isXmlSpace(m_p[5])
        && !scanXmlDeclaration())
        return false;
    bool doctypeSeen = false;
    for (;;) {
        skipSpace();
        if (m_end - m_p < 2 || *m_p != '<')
            return false;
        if (m_end - m_p >= 4 && std::memcmp(m_p, "<!--", 4) == 0) {
            if (!scanComment())
                return false;
        } else if (!doctypeSeen && m_end - m_p >= 9 && std::memcmp(m_p, "<!DOCTYPE", 9) == 0) {
            if (!scanDoctype())
                return false;
            doctypeSeen = true;
        } else {
            // The position stays on the root's '<', so the first call of next() returns its start
            // tag. A second document type ends here too, because '!' cannot start a name.
            return isNameStart(m_p[1]);
        }
    }
}

// To be called once the root's End token has been read. Reaching the end of the data is the one
// successful way out; text or a second root returns false.
bool Scanner::scanTrailer()
{
    for (;;) {
        skipSpace();
        if (m_p >= m_end)
            return true;
        if (m_end - m_p < 4 || std::memcmp(m_p, "<!--", 4) != 0 || !scanComment())
            return false;
    }
}

// The result refers to scratch, so it changes with the next call that uses the same string. A
// missing attribute and an empty one look alike; use attribute() to tell them apart.
const QString &Scanner::attributeText(const char *name, QString &scratch) const
{
    // decode reuses the scratch string's memory: no allocation per location.
    if (const Attribute *a = attribute(name))
        decode(a->value, true, scratch);
    else
        scratch.resize(0);
    return scratch;
}

// A missing attribute matches nothing, not even an empty value. A plain one is compared in place,
// without building a string.
bool Scanner::attributeIs(const char *name, const char *value) const
{
    const Attribute *a = attribute(name);
    if (!a)
        return false;
    if (a->plain)
        return a->value.is(value);
    return decodedAttributeOf(*a) == QLatin1String(value);
}

bool Scanner::isBlankText() const
{
    if (m_text.blankBytes)
        return true;
    // The byte test can miss blank text: "&#32;" and a no-break space both clear blankBytes, yet
    // trim to nothing, so the decoded text decides.
    return decodedText().trimmed().isEmpty();
}

} // namespace FastXml
