// Fast path of the TS reader. The scanner works on the raw bytes in memory
// and keeps spans into them; strings are built only for the values the TS
// rules keep. Every doubt is a "give up" (false), never an error: the
// reference reader then reads the same bytes and says what is wrong. The
// result is collected apart from the catalogue and applied only once the
// whole document has been read.
#include "formats/ts/ts_fast_reader.h"

#include "catalog/message_catalog.h"
#include "formats/ts/ts_text_escaping.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <utility>

namespace {

struct Span {
    const char *begin = nullptr;
    const char *end = nullptr;

    qsizetype size() const { return end - begin; }
    bool is(const char *literal) const
    {
        const size_t length = std::strlen(literal);
        return size_t(size()) == length && std::memcmp(begin, literal, length) == 0;
    }
    bool startsWith(const char *literal) const
    {
        const size_t length = std::strlen(literal);
        return size_t(size()) >= length && std::memcmp(begin, literal, length) == 0;
    }
};

struct Attribute {
    Span name;
    Span value; // between the quotes, not yet decoded
    bool plain = true; // no entity, tab, line end or non-ASCII byte: the bytes are the value
};

// A text run up to the next markup.
struct Text {
    Span raw;
    bool plain = true; // no entity, carriage return or U+FEFF: QString::fromUtf8 gives the text
    bool blankBytes = true; // only space, tab, line feed, carriage return
};

bool isXmlSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Names are ASCII without colons: letters, digits, '_', '-', '.'.
struct NameCharTable {
    bool chars[256] = {};
    constexpr NameCharTable()
    {
        for (int c = 0; c < 256; ++c)
            chars[c]
                = isNameStart((unsigned char)(c)) || (c >= '0' && c <= '9') || c == '-' || c == '.';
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
    const __m128i a = _mm_set1_epi8(first);
    const __m128i b = _mm_set1_epi8(second);
    const __m128i c3 = _mm_set1_epi8(third);
    const __m128i space = _mm_set1_epi8(' ');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Signed comparison: bytes of 0x80 and above count as negative.
        const __m128i special = _mm_or_si128(_mm_cmplt_epi8(v, low),
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)), _mm_cmpeq_epi8(v, c3)));
        const unsigned specialMask = unsigned(_mm_movemask_epi8(special));
        const unsigned otherMask = unsigned(~_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))) & 0xFFFF;
        if (specialMask == 0) {
            if (otherMask)
                spaceOnly = false;
            p += 16;
            continue;
        }
        const int at = __builtin_ctz(specialMask);
        if (otherMask & ((1u << at) - 1))
            spaceOnly = false;
        return p + at;
    }
#endif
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
    if (c >= 0xC2 && c <= 0xDF)
        return end - p >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
            return 0;
        const uint code = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
            return 0;
        const uint code
            = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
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
        if (size_t(end - p) > length && std::memcmp(p, name, length) == 0 && p[length] == ';') {
            code = value;
            return p + length + 1;
        }
        return nullptr;
    };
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
        value = value * (hex ? 16 : 10) + digit;
    }
    if (p >= end || digits == 0 || !isXmlChar(value))
        return nullptr;
    code = value;
    return p + 1;
}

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
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const unsigned mask = unsigned(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpeq_epi8(v, ampersand))));
            if (mask != 0) {
                for (int n = __builtin_ctz(mask); n > 0; --n)
                    *o++ = char16_t(static_cast<unsigned char>(*p++));
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(v, zero));
            p += 16;
            o += 16;
        }
        if (p >= end)
            break;
#endif
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c == '&') {
                uint code = 0;
                p = parseReference(p, end, code);
                appendCode(o, code);
                continue;
            }
            if (c == '\r') {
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
    out.resize(o - start);
}

QString decodedText(const Text &text)
{
    if (text.plain)
        return QString::fromUtf8(text.raw.begin, text.raw.size());
    QString out;
    decode(text.raw, false, out);
    return out;
}

QString decodedAttribute(const Attribute &attribute)
{
    if (attribute.plain)
        return QString::fromLatin1(attribute.value.begin, attribute.value.size());
    QString out;
    decode(attribute.value, true, out);
    return out;
}

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Same rule as the reference reader's byte elements.
char16_t byteElementValue(QStringView value)
{
    bool ok = false;
    const uint code
        = value.startsWith(QLatin1Char('x')) ? value.mid(1).toUInt(&ok, 16) : value.toUInt(&ok, 10);
    return ok ? char16_t(code & 0xFFFF) : char16_t(0);
}

// What a successful read gives the catalogue, in the order it is applied.
struct FastResult {
    QString targetLanguage;
    QString sourceLanguage;
    QList<QByteArray> codecs;
    QList<std::pair<QString, QString>> extras;
    QList<CatalogMessage> messages;
    bool hasLocationStyle = false;
    LocationStyle locationStyle = LocationStyle::Omitted;
};

class FastTsScanner {
public:
    explicit FastTsScanner(const QByteArray &document)
        : m_p(document.constData())
        , m_end(document.constData() + document.size())
    {
    }
    bool read(FastResult &result);

private:
    enum class Token { Start, End, Text, Comment, GiveUp };

    // --- XML tokens -----------------------------------------------------
    Token next();
    Token scanStartTag();
    Token scanEndTag();
    bool scanComment();
    Token scanText();
    bool scanAttributeValue(Attribute &attribute);
    bool scanName(Span &name);
    void skipSpace()
    {
        while (m_p < m_end && isXmlSpace(*m_p))
            ++m_p;
    }
    bool scanProlog();
    bool scanXmlDeclaration();
    bool scanDoctype();
    bool scanTrailer();

    const Attribute *attribute(const char *name) const
    {
        for (const Attribute &a : m_attributes) {
            if (a.name.is(name))
                return &a;
        }
        return nullptr;
    }
    // The attribute's value into the scratch string; empty when missing.
    const QString &attributeText(const char *name, QString &scratch) const;
    bool attributeIs(const char *name, const char *value) const;

    // --- TS rules -------------------------------------------------------
    bool readTs(FastResult &result);
    bool readContext(FastResult &result);
    bool readMessage(FastResult &result, const QString &context);
    bool readLocation(FastResult &result, SourceLocationList &locations, QString &messageFile);
    void addLocation(FastResult &result, SourceLocationList &locations, QString &messageFile,
        const QString &writtenName, const QString &lineText);
    bool readTranslation(CatalogMessage &message);
    bool readTranslationText(QString &text);
    bool readText(QString &text);
    bool readElementText(QString &text);
    // Skips a text at a level that allows only white space; false when the
    // text is not blank in the sense of QString::trimmed.
    bool isBlank() const;
    bool isExtraStart() const { return m_name.startsWith("extra-"); }
    QString extraKey() const { return QString::fromLatin1(m_name.begin + 6, m_name.size() - 6); }

    const char *m_p;
    const char *m_end;
    bool m_pendingEnd = false;
    QVarLengthArray<Span, 16> m_open;
    // The current token.
    Span m_name;
    QVarLengthArray<Attribute, 8> m_attributes;
    Text m_text;

    QHash<QString, int> m_lastLines;
    QString m_currentFile;
    // The last line map entry used, found again without hashing the name.
    QString m_lastLineFile;
    int *m_lastLineSlot = nullptr;
    SourceLocationList m_locations;
    QString m_scratchName;
    QString m_scratchLine;
};

bool FastTsScanner::scanName(Span &name)
{
    if (m_p >= m_end || !isNameStart(*m_p))
        return false;
    name.begin = m_p++;
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    name.end = m_p;
    return true;
}

bool FastTsScanner::scanAttributeValue(Attribute &attribute)
{
    const char quote = *m_p++;
    attribute.value.begin = m_p;
    bool plain = true;
    bool ignored = true;
    while ((m_p = findSpecial(m_p, m_end, quote, '&', '<', ignored)) < m_end) {
        const unsigned char c = *m_p;
        if (c == quote) {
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
        plain = false;
        ++m_p;
    }
    return false;
}

FastTsScanner::Token FastTsScanner::scanStartTag()
{
    ++m_p; // '<'
    if (!scanName(m_name))
        return Token::GiveUp;
    m_attributes.clear();
    for (;;) {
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
        for (const Attribute &earlier : m_attributes) {
            if (earlier.name.size() == attribute.name.size()
                && std::memcmp(earlier.name.begin, attribute.name.begin, attribute.name.size())
                    == 0)
                return Token::GiveUp;
        }
        m_attributes.append(attribute);
    }
    m_open.append(m_name);
    return Token::Start;
}

FastTsScanner::Token FastTsScanner::scanEndTag()
{
    m_p += 2; // "</"
    Span name;
    if (!scanName(name))
        return Token::GiveUp;
    skipSpace();
    if (m_p >= m_end || *m_p != '>')
        return Token::GiveUp;
    ++m_p;
    if (m_open.isEmpty())
        return Token::GiveUp;
    const Span &open = m_open.last();
    if (open.size() != name.size() || std::memcmp(open.begin, name.begin, name.size()) != 0)
        return Token::GiveUp;
    m_name = open;
    m_open.removeLast();
    return Token::End;
}

bool FastTsScanner::scanComment()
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

FastTsScanner::Token FastTsScanner::scanText()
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
            blank = false;
            continue;
        }
        if (c == ']') {
            blank = false;
            if (m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>')
                return Token::GiveUp;
        } else if (c == '\r') {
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

FastTsScanner::Token FastTsScanner::next()
{
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = m_open.last();
        m_open.removeLast();
        return Token::End;
    }
    if (m_p >= m_end)
        return Token::GiveUp;
    if (*m_p != '<')
        return scanText();
    if (m_end - m_p < 2)
        return Token::GiveUp;
    if (m_p[1] == '/')
        return scanEndTag();
    if (m_p[1] == '!') {
        if (m_end - m_p >= 4 && m_p[2] == '-' && m_p[3] == '-')
            return scanComment() ? Token::Comment : Token::GiveUp;
        return Token::GiveUp;
    }
    if (m_p[1] == '?')
        return Token::GiveUp;
    return scanStartTag();
}

bool FastTsScanner::scanXmlDeclaration()
{
    // "<?xml" S "version" Eq "1.0" (S "encoding" Eq "UTF-8")? S? "?>"
    m_p += 5;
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
        if (encoding.size() != 5 || QByteArray(encoding.begin, 5).toLower() != "utf-8")
            return false;
    } else {
        m_p = afterVersion;
    }
    skipSpace();
    if (m_end - m_p < 2 || m_p[0] != '?' || m_p[1] != '>')
        return false;
    m_p += 2;
    return true;
}

bool FastTsScanner::scanDoctype()
{
    // "<!DOCTYPE" S Name S? ">"
    m_p += 9;
    const char *before = m_p;
    skipSpace();
    Span name;
    if (m_p == before || !scanName(name))
        return false;
    skipSpace();
    if (m_p >= m_end || *m_p != '>')
        return false;
    ++m_p;
    return true;
}

bool FastTsScanner::scanProlog()
{
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
        m_p += 3;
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
            return isNameStart(m_p[1]);
        }
    }
}

bool FastTsScanner::scanTrailer()
{
    for (;;) {
        skipSpace();
        if (m_p >= m_end)
            return true;
        if (m_end - m_p < 4 || std::memcmp(m_p, "<!--", 4) != 0 || !scanComment())
            return false;
    }
}

const QString &FastTsScanner::attributeText(const char *name, QString &scratch) const
{
    // decode reuses the scratch string's memory: no allocation per location.
    if (const Attribute *a = attribute(name))
        decode(a->value, true, scratch);
    else
        scratch.resize(0);
    return scratch;
}

bool FastTsScanner::attributeIs(const char *name, const char *value) const
{
    const Attribute *a = attribute(name);
    if (!a)
        return false;
    if (a->plain)
        return a->value.is(value);
    return decodedAttribute(*a) == QLatin1String(value);
}

bool FastTsScanner::isBlank() const
{
    if (m_text.blankBytes)
        return true;
    return decodedText(m_text).trimmed().isEmpty();
}

bool FastTsScanner::read(FastResult &result)
{
    if (!scanProlog())
        return false;
    if (next() != Token::Start || !m_name.is("TS"))
        return false;
    if (!readTs(result))
        return false;
    return scanTrailer();
}

bool FastTsScanner::readTs(FastResult &result)
{
    if (const Attribute *a = attribute("language"))
        result.targetLanguage = decodedAttribute(*a);
    if (const Attribute *a = attribute("sourcelanguage"))
        result.sourceLanguage = decodedAttribute(*a);
    for (;;) {
        switch (next()) {
        case Token::End:
            return true;
        case Token::Text:
            if (!isBlank())
                return false;
            break;
        case Token::Comment:
            break;
        case Token::GiveUp:
            return false;
        case Token::Start:
            if (m_name.is("defaultcodec")) {
                QString codec;
                if (!readElementText(codec))
                    return false;
                if (!codec.isEmpty())
                    result.codecs.append(codec.toLatin1());
            } else if (isExtraStart()) {
                QString key = extraKey();
                QString value;
                if (!readText(value))
                    return false;
                result.extras.append({ std::move(key), std::move(value) });
            } else if (m_name.is("context")) {
                if (!readContext(result))
                    return false;
            } else {
                return false;
            }
        }
    }
}

bool FastTsScanner::readContext(FastResult &result)
{
    QString contextName;
    for (;;) {
        switch (next()) {
        case Token::End:
            return true;
        case Token::Text:
            if (!isBlank())
                return false;
            break;
        case Token::Comment:
            break;
        case Token::GiveUp:
            return false;
        case Token::Start:
            if (m_name.is("name")) {
                if (!readElementText(contextName))
                    return false;
            } else if (m_name.is("message")) {
                if (!readMessage(result, contextName))
                    return false;
            } else {
                return false;
            }
        }
    }
}

bool FastTsScanner::readMessage(FastResult &result, const QString &context)
{
    // Built in place; a document given up on drops the whole list anyway.
    CatalogMessage &message = result.messages.emplaceBack();
    message.setContext(context);
    message.setType(MessageState::Finished);
    if (const Attribute *a = attribute("id"))
        message.setId(decodedAttribute(*a));
    message.setPlural(attributeIs("numerus", "yes"));
    const bool both = attributeIs("utf8", "both");
    message.setAlsoNonUtf8(both);
    message.setUtf8(both || attributeIs("utf8", "true") || attributeIs("encoding", "UTF-8"));
    // One list for all messages: setLocations copies what it keeps.
    SourceLocationList &locations = m_locations;
    locations.clear();
    QString messageFile = m_currentFile;

    for (;;) {
        switch (next()) {
        case Token::End:
            message.setLocations(locations);
            return true;
        case Token::Text:
            if (!isBlank())
                return false;
            break;
        case Token::Comment:
            break;
        case Token::GiveUp:
            return false;
        case Token::Start: {
            QString text;
            if (m_name.is("source")) {
                if (!readText(text))
                    return false;
                message.setSourceText(text);
            } else if (m_name.is("location")) {
                if (!readLocation(result, locations, messageFile))
                    return false;
            } else if (m_name.is("translation")) {
                if (!readTranslation(message))
                    return false;
            } else if (m_name.is("comment")) {
                if (!readText(text))
                    return false;
                message.setComment(text);
            } else if (m_name.is("oldsource")) {
                if (!readText(text))
                    return false;
                message.setOldSourceText(text);
            } else if (m_name.is("oldcomment")) {
                if (!readText(text))
                    return false;
                message.setOldComment(text);
            } else if (m_name.is("extracomment")) {
                if (!readText(text))
                    return false;
                message.setExtraComment(text);
            } else if (m_name.is("translatorcomment")) {
                if (!readText(text))
                    return false;
                message.setTranslatorComment(text);
            } else if (m_name.is("userdata")) {
                if (!readText(text))
                    return false;
                message.setUserData(text);
            } else if (isExtraStart()) {
                const QString key = extraKey();
                if (!readText(text))
                    return false;
                message.setExtra(key, text);
            } else {
                return false;
            }
        }
        }
    }
}

bool FastTsScanner::readLocation(
    FastResult &result, SourceLocationList &locations, QString &messageFile)
{
    addLocation(result, locations, messageFile, attributeText("filename", m_scratchName),
        attributeText("line", m_scratchLine));
    QString dropped;
    return readText(dropped);
}

// The reference reader's location rule, step for step.
void FastTsScanner::addLocation(FastResult &result, SourceLocationList &locations,
    QString &messageFile, const QString &writtenName, const QString &lineText)
{
    QString fileName;
    if (writtenName.isEmpty()) {
        fileName = messageFile;
    } else {
        if (writtenName == messageFile)
            fileName = messageFile;
        else if (writtenName == m_currentFile)
            fileName = m_currentFile;
        else
            fileName = writtenName;
        if (locations.isEmpty())
            m_currentFile = fileName;
        messageFile = fileName;
    }

    auto setStyle = [&](LocationStyle style) {
        result.hasLocationStyle = true;
        result.locationStyle = style;
    };
    if (lineText.isEmpty()) {
        locations.append(SourceLocation { fileName, -1 });
        setStyle(LocationStyle::Relative);
        return;
    }
    bool ok = false;
    const qint64 value = lineText.toLongLong(&ok);
    if (!ok)
        return;
    if (lineText.startsWith(QLatin1Char('+')) || lineText.startsWith(QLatin1Char('-'))) {
        int *slot = nullptr;
        if (m_lastLineSlot && fileName.constData() == m_lastLineFile.constData()
            && fileName.size() == m_lastLineFile.size()) {
            slot = m_lastLineSlot;
        } else {
            auto last = m_lastLines.find(fileName);
            if (last != m_lastLines.end()) {
                slot = &*last;
                m_lastLineFile = fileName;
                m_lastLineSlot = slot;
            }
        }
        const qint64 line = (slot ? qint64(*slot) : 0) + value;
        if (!fitsInt(line))
            return;
        if (slot) {
            *slot = int(line);
        } else {
            m_lastLines.insert(fileName, int(line));
            // Inserting may move the values.
            m_lastLineSlot = nullptr;
        }
        locations.append(SourceLocation { fileName, int(line) });
        setStyle(LocationStyle::Relative);
    } else if (fitsInt(value)) {
        locations.append(SourceLocation { fileName, int(value) });
        setStyle(LocationStyle::Absolute);
    }
}

bool FastTsScanner::readTranslation(CatalogMessage &message)
{
    if (attributeIs("type", "unfinished"))
        message.setType(MessageState::Unfinished);
    else if (attributeIs("type", "obsolete"))
        message.setType(MessageState::Obsolete);

    if (!message.isPlural()) {
        QString text;
        if (!readTranslationText(text))
            return false;
        message.setTranslation(text);
        return true;
    }
    QStringList translations;
    for (;;) {
        switch (next()) {
        case Token::End:
            message.setTranslations(translations);
            return true;
        case Token::Text:
            if (!isBlank())
                return false;
            break;
        case Token::Start: {
            if (!m_name.is("numerusform"))
                return false;
            QString text;
            if (!readTranslationText(text))
                return false;
            translations.append(text);
            break;
        }
        case Token::Comment: // the reference reader's loop would stop here
        case Token::GiveUp:
            return false;
        }
    }
}

bool FastTsScanner::readTranslationText(QString &text)
{
    if (!attributeIs("variants", "yes"))
        return readText(text);
    text.clear();
    for (;;) {
        switch (next()) {
        case Token::End:
            return true;
        case Token::Text:
            if (!isBlank())
                return false;
            break;
        case Token::Start: {
            if (!m_name.is("lengthvariant"))
                return false;
            QString variant;
            if (!readText(variant))
                return false;
            if (!text.isEmpty())
                text += QChar(LengthVariantSeparator);
            text += variant;
            break;
        }
        case Token::Comment:
        case Token::GiveUp:
            return false;
        }
    }
}

bool FastTsScanner::readText(QString &text)
{
    text.clear();
    for (;;) {
        switch (next()) {
        case Token::End:
            return true;
        case Token::Text:
            if (text.isEmpty())
                text = decodedText(m_text);
            else
                text += decodedText(m_text);
            break;
        case Token::Start: {
            if (!m_name.is("byte"))
                return false;
            QString value;
            if (const char16_t code = byteElementValue(attributeText("value", value)))
                text += QChar(code);
            if (next() != Token::End)
                return false;
            break;
        }
        case Token::Comment:
        case Token::GiveUp:
            return false;
        }
    }
}

bool FastTsScanner::readElementText(QString &text)
{
    // QXmlStreamReader::readElementText: text only, comments skipped.
    text.clear();
    for (;;) {
        switch (next()) {
        case Token::End:
            return true;
        case Token::Text:
            text += decodedText(m_text);
            break;
        case Token::Comment:
            break;
        case Token::Start:
        case Token::GiveUp:
            return false;
        }
    }
}

} // namespace

bool readTsDocumentFast(MessageCatalog &catalog, const QByteArray &document)
{
    FastResult result;
    {
        FastTsScanner scanner(document);
        if (!scanner.read(result))
            return false;
    }
    catalog.setTargetLanguage(result.targetLanguage);
    catalog.setSourceLanguage(result.sourceLanguage);
    for (const QByteArray &codec : std::as_const(result.codecs))
        catalog.selectCodec(codec);
    if (!result.extras.isEmpty()) {
        ExtraMap extras = catalog.extras();
        for (const auto &[key, value] : std::as_const(result.extras))
            extras.insert(key, value);
        catalog.setExtras(extras);
    }
    // An empty catalogue takes the list as it is (shared, not copied).
    if (catalog.messageCount() == 0) {
        catalog.setMessages(result.messages);
    } else {
        for (const CatalogMessage &message : std::as_const(result.messages))
            catalog.append(message);
    }
    if (result.hasLocationStyle)
        catalog.setLocationStyle(result.locationStyle);
    return true;
}
