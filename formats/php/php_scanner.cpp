// PhpScanner: the token loop and the literal decoders.
//
// Whole source trees go through here, and almost every token of a PHP file is
// one the extractor ignores. So the significant-token scan passes over such
// tokens inside one loop instead of returning each, it and the searches for
// the ends of strings and comments and for "<?" look at eight characters at a
// time (SSE2, with a plain loop elsewhere), and line feeds are not counted
// while scanning: a line number is worked out only when one is asked for, by
// counting forward from the last one (token positions only grow, so the text
// is counted once at most). String values and comment bodies are
// slices of the text; only a literal with an escape is copied, into one buffer
// reused for every literal.
#include "formats/php/php_scanner.h"

#include "catalog/warning_channel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Per ASCII character: does it begin a token? Characters outside ASCII never do.
struct TokenStartTable {
    unsigned char starts[128] = {};
    constexpr TokenStartTable()
    {
        for (int c = 0; c < 128; ++c) {
            starts[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'
                || c == '"' || c == '\'' || c == '/' || c == '?' || c == ';' || c == '}' || c == '('
                || c == ')' || c == ',' || c == '.' || c == '{' || c == '#' || c == '<';
        }
    }
};

constexpr TokenStartTable tokenStartTable;

inline bool isAsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool startsIdentifier(int c)
{
    return isAsciiLetter(c) || c == '_' || c == '$';
}

// '$' may only begin an identifier.
inline bool continuesIdentifier(char16_t c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

// Heredoc labels are made of PHP's label characters, which include every
// byte from 0x80 on and so every character outside ASCII.
inline bool startsLabel(char16_t c)
{
    return isAsciiLetter(c) || c == '_' || c >= 0x80;
}

inline bool continuesLabel(char16_t c)
{
    return startsLabel(c) || (c >= '0' && c <= '9');
}

inline bool isSpaceOrTab(char16_t c)
{
    return c == u' ' || c == u'\t';
}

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

PhpToken keywordOrIdentifier(QStringView text)
{
    switch (text.size()) {
    case 2:
        return text == u"tr" ? PhpToken::KeywordTr : PhpToken::Identifier;
    case 4:
        return text == u"null" ? PhpToken::KeywordNull : PhpToken::Identifier;
    case 5:
        return text == u"class" ? PhpToken::KeywordClass : PhpToken::Identifier;
    case 9:
        return text == u"translate" ? PhpToken::KeywordTranslate : PhpToken::Identifier;
    default:
        return PhpToken::Identifier;
    }
}

qint64 countLineFeeds(const char16_t *p, const char16_t *end)
{
    qint64 count = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    while (end - p >= 8) {
        // Each 16-bit lane counts down by one per line feed; 4096 rounds of
        // at most one each cannot overflow it.
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 4096 && end - p >= 8; ++round, p += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            lanes = _mm_add_epi16(lanes, _mm_cmpeq_epi16(chunk, lineFeed));
        }
        alignas(16) qint16 sums[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(sums), lanes);
        for (qint16 sum : sums)
            count -= sum;
    }
#endif
    for (; p != end; ++p)
        count += *p == u'\n';
    return count;
}

// The first c in [p, end), or end. Most searches end within a few dozen
// characters, so an inline loop beats a library call here.
inline const char16_t *findChar(const char16_t *p, const char16_t *end, char16_t c)
{
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; end - p >= 8; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; p != end; ++p) {
        if (*p == c)
            return p;
    }
    return end;
}

// The first a or b in [p, end), or end.
inline const char16_t *findEither(const char16_t *p, const char16_t *end, char16_t a, char16_t b)
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(a));
    const __m128i second = _mm_set1_epi16(short(b));
    for (; end - p >= 8; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(chunk, first), _mm_cmpeq_epi16(chunk, second)));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; p != end; ++p) {
        if (*p == a || *p == b)
            return p;
    }
    return end;
}

// Index of the first c at or after from, or -1.
inline qsizetype find(const char16_t *data, qsizetype length, qsizetype from, char16_t c)
{
    if (from >= length)
        return -1;
    const char16_t *const found = findChar(data + from, data + length, c);
    return found == data + length ? -1 : found - data;
}

// The first character from p on where a significant scan must look closer: a
// quote, '/', '?', '#', the "<<" that may begin a heredoc, optionally ';' and
// '}', and the "tr" or "cl" that may begin a keyword identifier (the
// character before it is no letter, '_' or '$'). Sixteen characters at a
// time where SSE2 is there. p must not be the first character of the text.
// Instantiated for both values of statementEnds, so that the common search
// without them does not compare for them.
template <bool statementEnds>
const char16_t *findSignificant(const char16_t *p, const char16_t *end)
{
#if defined(__SSE2__)
    // Sixteen characters at a time, packed into bytes: characters from 0x100
    // to 0x7fff become 0xff and those from 0x8000 on 0, neither of which is
    // looked for or counts as a letter. One compare finds '"' (0x22) and '#'
    // (0x23) with the low bit set, another '/' (0x2f) and '?' (0x3f) with
    // bit 0x10 set.
    const __m128i lowBit = _mm_set1_epi8(0x01);
    const __m128i bit4 = _mm_set1_epi8(0x10);
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i singleQuote = _mm_set1_epi8('\'');
    const __m128i question = _mm_set1_epi8('?');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i closeBrace = _mm_set1_epi8('}');
    const __m128i letterT = _mm_set1_epi8('t');
    const __m128i letterR = _mm_set1_epi8('r');
    const __m128i letterC = _mm_set1_epi8('c');
    const __m128i letterL = _mm_set1_epi8('l');
    const __m128i underscore = _mm_set1_epi8('_');
    const __m128i dollar = _mm_set1_epi8('$');
    const __m128i lowerCaseBit = _mm_set1_epi8(0x20);
    const __m128i beforeA = _mm_set1_epi8('a' - 1);
    const __m128i afterZ = _mm_set1_epi8('z' + 1);
    const auto packed = [](const char16_t *at) {
        return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 8)));
    };
    for (; end - p >= 17; p += 16) {
        const __m128i chunk = packed(p);
        const __m128i previous = packed(p - 1);
        const __m128i following = packed(p + 1);
        __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(chunk, lowBit), hash),
                                        _mm_cmpeq_epi8(chunk, singleQuote)),
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(chunk, bit4), question),
                _mm_and_si128(_mm_cmpeq_epi8(chunk, less), _mm_cmpeq_epi8(following, less))));
        if (statementEnds) {
            hits = _mm_or_si128(hits,
                _mm_or_si128(_mm_cmpeq_epi8(chunk, semicolon), _mm_cmpeq_epi8(chunk, closeBrace)));
        }
        // Bytes from 0x80 on are negative here and so never letters.
        const __m128i previousLower = _mm_or_si128(previous, lowerCaseBit);
        const __m128i previousContinues = _mm_or_si128(
            _mm_and_si128(
                _mm_cmpgt_epi8(previousLower, beforeA), _mm_cmplt_epi8(previousLower, afterZ)),
            _mm_or_si128(_mm_cmpeq_epi8(previous, underscore), _mm_cmpeq_epi8(previous, dollar)));
        const __m128i letters = _mm_or_si128(
            _mm_and_si128(_mm_cmpeq_epi8(chunk, letterT), _mm_cmpeq_epi8(following, letterR)),
            _mm_and_si128(_mm_cmpeq_epi8(chunk, letterC), _mm_cmpeq_epi8(following, letterL)));
        hits = _mm_or_si128(hits, _mm_andnot_si128(previousContinues, letters));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; p != end; ++p) {
        switch (*p) {
        case u'"':
        case u'\'':
        case u'/':
        case u'?':
        case u'#':
            return p;
        case u'<':
            if (end - p >= 2 && p[1] == u'<')
                return p;
            break;
        case u';':
        case u'}':
            if (statementEnds)
                return p;
            break;
        case u't':
        case u'c': {
            const char16_t previous = p[-1];
            const char16_t second = *p == u't' ? u'r' : u'l';
            if (end - p >= 2 && p[1] == second && !isAsciiLetter(previous) && previous != u'_'
                && previous != u'$')
                return p;
            break;
        }
        default:
            break;
        }
    }
    return end;
}

} // namespace

PhpScanner::PhpScanner(QStringView text, const QString &fileName)
    : m_data(text.utf16())
    , m_length(text.size())
    , m_fileName(fileName)
{
    readChar();
}

int PhpScanner::lineAt(qsizetype index)
{
    const qsizetype end = index + 1;
    if (end < m_countedEnd) { // not needed by the parser, kept correct all the same
        m_countedEnd = 0;
        m_countedLines = 0;
    }
    m_countedLines += countLineFeeds(m_data + m_countedEnd, m_data + end);
    m_countedEnd = end;
    const qint64 line = 1 + m_countedLines;
    return line > 0x7fffffff ? 0x7fffffff : int(line);
}

void PhpScanner::clearTokenTexts()
{
    m_identifier = {};
    m_comment = {};
    m_string = {};
    m_hasVariable = false;
}

PhpToken PhpScanner::nextToken()
{
    clearTokenTexts();
    if (!m_insidePhp && !skipToOpenTag())
        return PhpToken::EndOfInput;
    for (;;) {
        if (m_char < 0)
            return PhpToken::EndOfInput;
        m_tokenStartIndex = m_position - 1;
        switch (m_char) {
        case u'"':
        case u'\'':
            if (isOrdinaryQuote(m_tokenStartIndex)) {
                readChar();
                continue;
            }
            return m_char == u'"' ? scanDoubleQuotedString() : scanSingleQuotedString();
        case u'#':
            startHashLine(m_tokenStartIndex);
            readChar();
            continue;
        case u'<': {
            PhpHeredoc heredoc;
            if (m_tokenStartIndex >= m_hashLineEnd && heredocAt(m_tokenStartIndex, &heredoc))
                return scanHeredoc(heredoc);
            readChar();
            continue;
        }
        case u'(':
            readChar();
            return PhpToken::OpenParenthesis;
        case u')':
            readChar();
            return PhpToken::CloseParenthesis;
        case u',':
            readChar();
            return PhpToken::Comma;
        case u'.':
            readChar();
            return PhpToken::Dot;
        case u';':
            readChar();
            return PhpToken::Semicolon;
        case u'{':
            readChar();
            return PhpToken::OpenBrace;
        case u'}':
            readChar();
            return PhpToken::CloseBrace;
        case u'/':
            readChar();
            if (m_char == u'/')
                return scanLineComment();
            if (m_char == u'*')
                return scanBlockComment();
            continue; // a lone '/' is dropped
        case u'?':
            readChar();
            if (m_char == u'>') {
                closeTag(m_position);
                return PhpToken::CloseTag;
            }
            continue;
        default:
            if (startsIdentifier(m_char))
                return scanIdentifier();
            skipOtherCharacters();
            continue;
        }
    }
}

// The same tokens as nextToken would give, with the ignored ones passed over
// in one loop over the text. Identifiers are not scanned at all: only at a
// 't' or a 'c' is there a keyword to look for, and keywordAt tells from the
// characters before it whether an identifier begins there.
PhpToken PhpScanner::nextSignificantToken(bool stopAtStatementEnd)
{
    clearTokenTexts();
    const char16_t *const end = m_data + m_length;
    for (;;) {
        if (!m_insidePhp && !skipToOpenTag())
            return PhpToken::EndOfInput;
        if (m_char < 0)
            return PhpToken::EndOfInput;
        const char16_t *p = m_data + m_position - 1; // the current character
        while (m_insidePhp) {
            // Inside PHP the current character comes after "<?", so p - 1 is
            // still in the text.
            p = stopAtStatementEnd ? findSignificant<true>(p, end) : findSignificant<false>(p, end);
            if (p == end) {
                m_tokenStartIndex = m_length - 1;
                readCharAt(m_length);
                return PhpToken::EndOfInput;
            }
            const qsizetype index = p - m_data;
            const char16_t next = index + 1 < m_length ? m_data[index + 1] : 0;
            switch (*p) {
            case u't':
            case u'c': {
                // The rest of the run is passed over at once, so that no
                // character is looked at twice by keywordAt.
                qsizetype runEnd;
                if (keywordAt(index, &runEnd) == PhpToken::Identifier) {
                    p = m_data + runEnd;
                    continue;
                }
                m_tokenStartIndex = index;
                readCharAt(index);
                return scanIdentifier();
            }
            case u'#':
                startHashLine(index);
                ++p;
                continue;
            case u'<': {
                PhpHeredoc heredoc;
                if (index < m_hashLineEnd || !heredocAt(index, &heredoc)) {
                    ++p;
                    continue;
                }
                if (heredoc.end < 0) {
                    m_tokenStartIndex = index;
                    readCharAt(m_length);
                    return unterminatedString();
                }
                p = m_data + heredoc.end;
                continue;
            }
            case u'"':
            case u'\'': {
                if (isOrdinaryQuote(index)) {
                    ++p;
                    continue;
                }
                const qsizetype close = stringEnd(index);
                if (close < 0) {
                    m_tokenStartIndex = index;
                    readCharAt(m_length);
                    return unterminatedString();
                }
                p = m_data + close + 1;
                continue;
            }
            case u'/': {
                if (next != u'/' && next != u'*') {
                    ++p; // a lone '/' is dropped
                    continue;
                }
                const bool extraComment = index + 2 < m_length && m_data[index + 2] == u':';
                if (next == u'/' && !extraComment) {
                    const qsizetype lineFeed = find(m_data, m_length, index + 2, u'\n');
                    p = lineFeed < 0 ? end : m_data + lineFeed;
                    continue;
                }
                m_tokenStartIndex = index;
                readCharAt(index + 1);
                const PhpToken token = next == u'/' ? scanLineComment() : scanBlockComment();
                if (extraComment)
                    return token;
                // An unterminated comment has printed its warning and left
                // the scan at the end of the text.
                m_comment = {};
                if (m_char < 0)
                    return PhpToken::EndOfInput;
                p = m_data + m_position - 1;
                continue;
            }
            case u'?':
                if (next != u'>') {
                    ++p;
                    continue;
                }
                closeTag(index + 2);
                continue;
            case u';':
            case u'}':
                m_tokenStartIndex = index;
                readCharAt(index + 1);
                return *p == u';' ? PhpToken::Semicolon : PhpToken::CloseBrace;
            }
            ++p; // not reached: findSignificant stops only at the cases above
        }
    }
}

// An identifier begins at index unless the run of ASCII letters, digits and
// '_' around it started earlier with a letter or '_', or follows a '$' (the
// characters before an identifier never belong to a string, comment or tag:
// those end in a quote, '/', a line feed or '?').
PhpToken PhpScanner::keywordAt(qsizetype index, qsizetype *runEnd) const
{
    qsizetype end = index;
    while (end < m_length && continuesIdentifier(m_data[end]))
        ++end;
    *runEnd = end;
    qsizetype start = index;
    while (start > 0 && continuesIdentifier(m_data[start - 1]))
        --start;
    if (start > 0 && m_data[start - 1] == u'$')
        return PhpToken::Identifier;
    for (qsizetype i = start; i < index; ++i) {
        if (m_data[i] > u'9') // a letter or '_': the identifier began there
            return PhpToken::Identifier;
    }
    if (end - index > 9)
        return PhpToken::Identifier;
    return keywordOrIdentifier(QStringView(m_data + index, end - index));
}

// In both kinds of literal a backslash takes the next character with it (the
// escapes that read further characters read only digits), and the first
// other quote closes the literal.
qsizetype PhpScanner::stringEnd(qsizetype index, qsizetype limit) const
{
    const char16_t quote = m_data[index];
    const char16_t *const end = m_data + limit;
    const char16_t *p = m_data + index + 1;
    for (;;) {
        p = findEither(p, end, quote, u'\\');
        if (p == end)
            return -1;
        if (*p == quote)
            return p - m_data;
        if (end - p <= 2) // nothing after the backslash and the character it takes
            return -1;
        p += 2;
    }
}

// Outside PHP only "<?" matters; a '<' followed by anything else is skipped
// and the character after it looked at afresh.
bool PhpScanner::skipToOpenTag()
{
    qsizetype index = m_char < 0 ? m_length : m_position - 1;
    for (;;) {
        index = find(m_data, m_length, index, u'<');
        if (index < 0 || index + 1 >= m_length) {
            readCharAt(m_length);
            return false;
        }
        if (m_data[index + 1] == u'?')
            break;
        ++index;
    }
    readCharAt(index + 2);
    m_insidePhp = true;
    return true;
}

// Skips the run of characters that form no token. Each counts as a place the
// token search looked at, which matters for the start line of an end of
// input right after them.
void PhpScanner::skipOtherCharacters()
{
    const char16_t *const end = m_data + m_length;
    const char16_t *p = m_data + m_position;
    while (p != end && (*p >= 128 || !tokenStartTable.starts[*p]))
        ++p;
    if (p == end)
        m_tokenStartIndex = m_length - 1;
    readCharAt(p - m_data);
}

PhpToken PhpScanner::scanIdentifier()
{
    const qsizetype start = m_position - 1;
    const char16_t *const end = m_data + m_length;
    const char16_t *p = m_data + m_position;
    while (p != end && continuesIdentifier(*p))
        ++p;
    m_identifier = QStringView(m_data + start, p - (m_data + start));
    readCharAt(p - m_data);
    return keywordOrIdentifier(m_identifier);
}

void PhpScanner::startBuffer(qsizetype sliceStart)
{
    m_buffer.resize(0);
    m_buffer.append(QStringView(m_data + sliceStart, m_position - 1 - sliceStart));
    m_buffered = true;
}

PhpToken PhpScanner::unterminatedString()
{
    m_string = {};
    m_hasVariable = false;
    printWarning(QStringLiteral("%1:%2: Unterminated string")
                     .arg(m_fileName, QString::number(tokenStartLine())));
    return PhpToken::EndOfInput;
}

PhpToken PhpScanner::scanDoubleQuotedString()
{
    const qsizetype open = m_position - 1;
    const qsizetype close = stringEnd(open);
    if (close < 0) {
        readCharAt(m_length);
        return unterminatedString();
    }
    decodeEscapes(QStringView(m_data + open + 1, close - open - 1), true);
    readCharAt(close + 1);
    return PhpToken::StringLiteral;
}

// The escape table of double-quoted literals; a heredoc body goes through it
// as well. Only digits are read past the character after the backslash.
void PhpScanner::decodeEscapes(QStringView raw, bool quoteEscape)
{
    const char16_t *p = raw.utf16();
    const char16_t *const end = p + raw.size();
    if (findChar(p, end, u'\\') == end) {
        m_string = raw;
        m_hasVariable = findChar(p, end, u'$') != end;
        return;
    }
    bool hasVariable = false;
    m_buffer.resize(0);
    while (p != end) {
        if (*p != u'\\') {
            if (*p == u'$')
                hasVariable = true;
            m_buffer.append(QChar(*p++));
            continue;
        }
        if (++p == end) { // only in a heredoc body: the backslash stays
            m_buffer.append(u'\\');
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
            m_buffer.append(QChar(char16_t(value & 0xff)));
            break;
        }
        case u'x': {
            int value = p != end ? hexDigitValue(*p) : -1;
            if (value < 0) {
                m_buffer.append(QLatin1String("\\x")); // the character after it is an ordinary one
                break;
            }
            ++p;
            if (p != end && hexDigitValue(*p) >= 0)
                value = value * 16 + hexDigitValue(*p++);
            m_buffer.append(QChar(char16_t(value)));
            break;
        }
        case u'n':
            m_buffer.append(u'\n');
            break;
        case u'r':
            m_buffer.append(u'\r');
            break;
        case u't':
            m_buffer.append(u'\t');
            break;
        case u'v':
            m_buffer.append(u'\v');
            break;
        case u'f':
            m_buffer.append(u'\f');
            break;
        case u'\\':
        case u'$':
            m_buffer.append(QChar(c));
            break;
        case u'"':
            if (quoteEscape) {
                m_buffer.append(u'"');
                break;
            }
            Q_FALLTHROUGH();
        default:
            m_buffer.append(u'\\');
            m_buffer.append(QChar(c));
            break;
        }
    }
    m_string = m_buffer;
    m_hasVariable = hasVariable;
}

void PhpScanner::startHashLine(qsizetype index)
{
    if (index < m_hashLineEnd)
        return; // on the same '#' line still
    const qsizetype lineFeed = find(m_data, m_length, index + 1, u'\n');
    m_hashLineEnd = lineFeed < 0 ? m_length : lineFeed;
    m_unclosedQuote[0] = m_unclosedQuote[1] = -1;
}

bool PhpScanner::isOrdinaryQuote(qsizetype index)
{
    if (index >= m_hashLineEnd)
        return false;
    qsizetype &unclosed = m_unclosedQuote[m_data[index] == u'"' ? 0 : 1];
    if (unclosed >= 0 && unclosed < index)
        return true;
    if (stringEnd(index, m_hashLineEnd) >= 0)
        return false;
    unclosed = index;
    return true;
}

// A close tag ends a '#' line as it ends PHP.
void PhpScanner::closeTag(qsizetype next)
{
    readCharAt(next);
    m_insidePhp = false;
    m_hashLineEnd = -1;
}

// As PHP does: "<<<", spaces and tabs, the label bare or in double or single
// quotes, and a line break ("\n", "\r\n" or "\r"). The closing line is the
// first later line that holds, after spaces and tabs, the label followed by
// no label character (a heredoc's interpolations are not looked into).
bool PhpScanner::heredocAt(qsizetype index, PhpHeredoc *heredoc) const
{
    if (m_length - index < 3 || m_data[index + 1] != u'<' || m_data[index + 2] != u'<')
        return false;
    qsizetype i = index + 3;
    while (i < m_length && isSpaceOrTab(m_data[i]))
        ++i;
    char16_t quote = 0;
    if (i < m_length && (m_data[i] == u'"' || m_data[i] == u'\''))
        quote = m_data[i++];
    const qsizetype labelStart = i;
    if (i >= m_length || !startsLabel(m_data[i]))
        return false;
    while (i < m_length && continuesLabel(m_data[i]))
        ++i;
    const QStringView label(m_data + labelStart, i - labelStart);
    if (quote != 0 && (i >= m_length || m_data[i++] != quote))
        return false;
    if (i >= m_length || (m_data[i] != u'\n' && m_data[i] != u'\r'))
        return false;
    i += m_data[i] == u'\r' && i + 1 < m_length && m_data[i + 1] == u'\n' ? 2 : 1;

    heredoc->nowdoc = quote == u'\'';
    heredoc->bodyStart = i;
    const char16_t *const end = m_data + m_length;
    for (qsizetype lineStart = i;;) {
        qsizetype labelAt = lineStart;
        while (labelAt < m_length && isSpaceOrTab(m_data[labelAt]))
            ++labelAt;
        const qsizetype after = labelAt + label.size();
        if (after <= m_length && QStringView(m_data + labelAt, label.size()) == label
            && (after == m_length || !continuesLabel(m_data[after]))) {
            qsizetype bodyEnd = lineStart;
            if (bodyEnd > heredoc->bodyStart) { // the line break before the closing line
                --bodyEnd;
                if (m_data[bodyEnd] == u'\n' && bodyEnd > heredoc->bodyStart
                    && m_data[bodyEnd - 1] == u'\r')
                    --bodyEnd;
            }
            heredoc->bodyEnd = bodyEnd;
            heredoc->end = after;
            heredoc->indentation = labelAt - lineStart;
            return true;
        }
        // After a "\r\n" the '\n' is looked at as a line of its own, which
        // never holds the label.
        const char16_t *const lineBreak = findEither(m_data + labelAt, end, u'\n', u'\r');
        if (lineBreak == end) {
            heredoc->bodyEnd = m_length;
            heredoc->end = -1;
            heredoc->indentation = 0;
            return true;
        }
        lineStart = lineBreak - m_data + 1;
    }
}

// The indentation is removed from the body as written, before escapes are
// decoded (so an escaped space is never indentation), as PHP does.
PhpToken PhpScanner::scanHeredoc(const PhpHeredoc &heredoc)
{
    if (heredoc.end < 0) {
        readCharAt(m_length);
        return unterminatedString();
    }
    QStringView body(m_data + heredoc.bodyStart, heredoc.bodyEnd - heredoc.bodyStart);
    if (heredoc.indentation > 0) {
        m_rawBuffer.resize(0);
        const char16_t *p = body.utf16();
        const char16_t *const end = p + body.size();
        while (p != end) {
            for (qsizetype removed = 0;
                 removed < heredoc.indentation && p != end && isSpaceOrTab(*p); ++removed)
                ++p;
            const char16_t *lineEnd = findEither(p, end, u'\n', u'\r');
            if (lineEnd != end)
                ++lineEnd;
            m_rawBuffer.append(QStringView(p, lineEnd - p));
            p = lineEnd;
        }
        body = m_rawBuffer;
    }
    if (heredoc.nowdoc)
        m_string = body;
    else
        decodeEscapes(body, false);
    readCharAt(heredoc.end);
    return PhpToken::StringLiteral;
}

PhpToken PhpScanner::scanSingleQuotedString()
{
    const qsizetype sliceStart = m_position;
    m_buffered = false;
    readChar();
    for (;;) {
        if (m_char < 0)
            return unterminatedString();
        if (m_char == u'\'')
            break;
        if (m_char == u'\\') {
            readChar();
            if (m_char == u'\\' || m_char == u'\'') {
                // The value drops the backslash, so it is no longer a slice.
                if (!m_buffered) {
                    startBuffer(sliceStart);
                    m_buffer.chop(1);
                }
                m_buffer.append(QChar(char16_t(m_char)));
            } else if (m_buffered) {
                m_buffer.append(u'\\');
                if (m_char >= 0)
                    m_buffer.append(QChar(char16_t(m_char)));
            }
            if (m_char < 0)
                continue;
        } else if (m_buffered) {
            m_buffer.append(QChar(char16_t(m_char)));
        }
        readChar();
    }
    m_string = m_buffered ? QStringView(m_buffer)
                          : QStringView(m_data + sliceStart, m_position - 1 - sliceStart);
    readChar();
    return PhpToken::StringLiteral;
}

// The line feed that ends the comment is part of its body and stays the
// current character, so consecutive ':' comments join with line breaks.
PhpToken PhpScanner::scanLineComment()
{
    const qsizetype start = m_position;
    const qsizetype lineFeed = find(m_data, m_length, m_position, u'\n');
    readCharAt(lineFeed < 0 ? m_length : lineFeed);
    m_comment = QStringView(m_data + start, m_position - start);
    return PhpToken::Comment;
}

// The comment ends at the first "*/" whose '*' lies inside it, so "/*/" stays
// open and "/**/" is closed.
PhpToken PhpScanner::scanBlockComment()
{
    const qsizetype start = m_position;
    qsizetype slash = start;
    for (;;) {
        slash = find(m_data, m_length, slash + 1, u'/');
        if (slash < 0)
            break;
        if (m_data[slash - 1] == u'*' && slash - 1 >= start) {
            m_comment = QStringView(m_data + start, slash - 1 - start);
            readCharAt(slash + 1);
            return PhpToken::Comment;
        }
    }
    m_comment = QStringView(m_data + start, m_length - start);
    readCharAt(m_length);
    printWarning(QStringLiteral("%1: Unterminated PHP comment starting at line %2\n")
                     .arg(m_fileName, QString::number(tokenStartLine())));
    return PhpToken::Comment;
}
