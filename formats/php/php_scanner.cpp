// PhpScanner: the token loop and the literal decoders.
//
// Whole source trees go through here, so the loops over characters that are
// skipped (text outside PHP, white space, operators) and over identifiers and
// comments work on local copies of the position and line and touch the text
// directly. String values and comment bodies are slices of the text; only a
// literal with an escape is copied, into one buffer reused for every literal.
#include "formats/php/php_scanner.h"

#include "catalog/warning_channel.h"

namespace {

enum CharClass : unsigned char {
    Skipped = 0, // skipped one at a time; also every character outside ASCII
    LineFeed,
    IdentifierStart, // letter, '_' or '$'
    Digit,
    Punctuation, // starts some other token
};

struct CharTable {
    CharClass classes[128] = {};
    constexpr CharTable()
    {
        classes[int('\n')] = LineFeed;
        for (int c = 'a'; c <= 'z'; ++c)
            classes[c] = IdentifierStart;
        for (int c = 'A'; c <= 'Z'; ++c)
            classes[c] = IdentifierStart;
        classes[int('_')] = IdentifierStart;
        classes[int('$')] = IdentifierStart;
        for (int c = '0'; c <= '9'; ++c)
            classes[c] = Digit;
        for (char c : { '"', '\'', '(', ')', ',', '.', ';', '{', '}', '/', '?' })
            classes[int(c)] = Punctuation;
    }
};

constexpr CharTable charTable;

inline CharClass classOf(int c)
{
    return c >= 0 && c < 128 ? charTable.classes[c] : Skipped;
}

// '$' may only begin an identifier.
inline bool continuesIdentifier(char16_t c)
{
    if (c >= 128)
        return false;
    const CharClass charClass = charTable.classes[c];
    return (charClass == IdentifierStart && c != u'$') || charClass == Digit;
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

} // namespace

PhpScanner::PhpScanner(QStringView text, const QString &fileName)
    : m_data(text.utf16())
    , m_length(text.size())
    , m_fileName(fileName)
{
    readChar();
}

PhpToken PhpScanner::nextToken()
{
    m_identifier = {};
    m_comment = {};
    m_string = {};
    m_hasVariable = false;

    if (!m_insidePhp && !skipToOpenTag())
        return PhpToken::EndOfInput;

    for (;;) {
        if (m_char < 0)
            return PhpToken::EndOfInput;
        m_tokenStartLine = m_line;
        switch (m_char) {
        case u'"':
            return scanDoubleQuotedString();
        case u'\'':
            return scanSingleQuotedString();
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
                readChar();
                m_insidePhp = false;
                return PhpToken::CloseTag;
            }
            continue;
        default:
            if (classOf(m_char) == IdentifierStart)
                return scanIdentifier();
            skipOtherCharacters();
            continue;
        }
    }
}

// Outside PHP only "<?" matters; a '<' followed by anything else is skipped
// and the character after it looked at afresh.
bool PhpScanner::skipToOpenTag()
{
    const char16_t *const end = m_data + m_length;
    const char16_t *p = m_data + m_position;
    qint64 line = m_line;
    int c = m_char;
    for (;;) {
        while (c != u'<') {
            if (p == end) {
                m_position = m_length;
                m_line = line;
                m_char = -1;
                return false;
            }
            c = *p++;
            if (c == u'\n')
                ++line;
        }
        if (p == end)
            break;
        c = *p++;
        if (c == u'\n')
            ++line;
        if (c == u'?')
            break;
    }
    m_position = p - m_data;
    m_line = line;
    m_char = c;
    if (m_char != u'?') { // "<" at the very end
        m_char = -1;
        return false;
    }
    readChar();
    m_insidePhp = true;
    return true;
}

// Skips the run of characters that form no token. Each of them counts as a
// place where a token search looked, so the token start line follows along.
void PhpScanner::skipOtherCharacters()
{
    const char16_t *const end = m_data + m_length;
    const char16_t *p = m_data + m_position;
    qint64 line = m_line;
    int c;
    for (;;) {
        if (p == end) {
            c = -1;
            break;
        }
        c = *p++;
        if (c >= 128)
            continue;
        const CharClass charClass = charTable.classes[c];
        if (charClass == Skipped || charClass == Digit)
            continue;
        if (charClass != LineFeed)
            break;
        ++line;
    }
    m_position = p - m_data;
    m_line = line;
    m_char = c;
    m_tokenStartLine = line;
}

PhpToken PhpScanner::scanIdentifier()
{
    const qsizetype start = m_position - 1;
    const char16_t *const end = m_data + m_length;
    const char16_t *p = m_data + m_position;
    while (p != end && continuesIdentifier(*p))
        ++p;
    m_identifier = QStringView(m_data + start, p - (m_data + start));
    m_position = p - m_data;
    readChar();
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
    printWarning(QStringLiteral("%1:%2: Unterminated string")
                     .arg(m_fileName, QString::number(tokenStartLine())));
    return PhpToken::EndOfInput;
}

PhpToken PhpScanner::scanDoubleQuotedString()
{
    const qsizetype sliceStart = m_position;
    m_buffered = false;
    readChar();
    for (;;) {
        if (m_char < 0)
            return unterminatedString();
        if (m_char == u'"')
            break;
        if (m_char != u'\\') {
            if (m_char == u'$')
                m_hasVariable = true;
            if (m_buffered)
                m_buffer.append(QChar(char16_t(m_char)));
            readChar();
            continue;
        }

        if (!m_buffered)
            startBuffer(sliceStart);
        readChar();
        switch (m_char) {
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7': {
            int value = m_char - u'0';
            readChar();
            for (int digits = 1; digits < 3 && isOctalDigit(m_char); ++digits) {
                value = value * 8 + (m_char - u'0');
                readChar();
            }
            m_buffer.append(QChar(char16_t(value & 0xff)));
            continue; // the character after the digits is an ordinary one
        }
        case u'x': {
            readChar();
            int value = hexDigitValue(m_char);
            if (value < 0) {
                m_buffer.append(QLatin1String("\\x"));
                continue; // the character after "\x" is an ordinary one
            }
            readChar();
            const int second = hexDigitValue(m_char);
            if (second >= 0) {
                value = value * 16 + second;
                readChar();
            }
            m_buffer.append(QChar(char16_t(value)));
            continue;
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
        case u'"':
            m_buffer.append(QChar(char16_t(m_char)));
            break;
        case -1:
            m_buffer.append(u'\\');
            continue; // the loop reports the open literal
        default:
            m_buffer.append(u'\\');
            m_buffer.append(QChar(char16_t(m_char)));
            break;
        }
        readChar();
    }
    m_string = m_buffered ? QStringView(m_buffer)
                          : QStringView(m_data + sliceStart, m_position - 1 - sliceStart);
    readChar();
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
    const char16_t *const end = m_data + m_length;
    const char16_t *p = m_data + m_position;
    while (p != end && *p != u'\n')
        ++p;
    if (p == end) {
        m_position = m_length;
        m_char = -1;
    } else {
        m_position = p - m_data + 1;
        m_char = u'\n';
        ++m_line;
    }
    m_comment = QStringView(m_data + start, m_position - start);
    return PhpToken::Comment;
}

// The comment ends at the first "*/" whose '*' lies inside it, so "/*/" stays
// open and "/**/" is closed.
PhpToken PhpScanner::scanBlockComment()
{
    const qsizetype start = m_position;
    const char16_t *const end = m_data + m_length;
    const char16_t *p = m_data + m_position;
    qint64 line = m_line;
    bool previousIsStar = false;
    while (p != end) {
        const char16_t c = *p++;
        if (c == u'/' && previousIsStar) {
            m_comment = QStringView(m_data + start, (p - 2) - (m_data + start));
            m_position = p - m_data;
            m_line = line;
            readChar();
            return PhpToken::Comment;
        }
        if (c == u'\n')
            ++line;
        previousIsStar = c == u'*';
    }
    m_comment = QStringView(m_data + start, m_length - start);
    m_position = m_length;
    m_line = line;
    m_char = -1;
    printWarning(QStringLiteral("%1: Unterminated PHP comment starting at line %2\n")
                     .arg(m_fileName, QString::number(tokenStartLine())));
    return PhpToken::Comment;
}
