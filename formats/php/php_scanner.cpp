// SPDX-License-Identifier: Apache-2.0
// PhpScanner: the token loops.
//
// Whole source trees go through here, and almost every token of a PHP file is
// one the extractor ignores. So the significant-token scan passes over such
// tokens inside one loop instead of returning each, the searches for the ends
// of strings and comments and for "<?" use the search kernels, and line feeds
// are not counted while scanning: a line number is worked out only when one
// is asked for, by counting forward from the last one (token positions only
// grow, so the text is counted once at most). String values and comment
// bodies are slices of the text; only a literal with an escape is copied,
// into one buffer reused for every literal.
#include "formats/php/php_scanner.h"

#include "catalog/warning_channel.h"
#include "formats/php/php_heredoc.h"
#include "formats/php/php_search_kernels.h"
#include "formats/php/php_string_literal.h"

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
            return scanQuotedString();
        case u'#':
            startHashLine(m_tokenStartIndex);
            readChar();
            continue;
        case u'<': {
            PhpHeredoc heredoc;
            if (m_tokenStartIndex >= m_hashLineEnd
                && findPhpHeredoc(QStringView(m_data, m_length), m_tokenStartIndex, &heredoc))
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
                if (index < m_hashLineEnd
                    || !findPhpHeredoc(QStringView(m_data, m_length), index, &heredoc)) {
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
                    const qsizetype lineFeed = indexOfChar(m_data, m_length, index + 2, u'\n');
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
            default:
                // findSignificant stops only at the characters above; should
                // the two ever disagree, the character is passed over.
                ++p;
                continue;
            }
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

// Outside PHP only "<?" matters; a '<' followed by anything else is skipped
// and the character after it looked at afresh.
bool PhpScanner::skipToOpenTag()
{
    qsizetype index = m_char < 0 ? m_length : m_position - 1;
    for (;;) {
        index = indexOfChar(m_data, m_length, index, u'<');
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

PhpToken PhpScanner::unterminatedString()
{
    m_string = {};
    m_hasVariable = false;
    printWarning(QStringLiteral("%1:%2: Unterminated string")
                     .arg(m_fileName, QString::number(tokenStartLine())));
    return PhpToken::EndOfInput;
}

// The start line is the literal's, as in the warning of an unterminated one.
void PhpScanner::takeDecodedValue(const PhpStringValue &value)
{
    m_string = value.text;
    m_hasVariable = value.hasVariable;
    if (!value.validUtf8) {
        printWarning(QStringLiteral("%1:%2: String is not valid UTF-8")
                         .arg(m_fileName, QString::number(tokenStartLine())));
    }
}

PhpToken PhpScanner::scanQuotedString()
{
    const qsizetype open = m_position - 1;
    const qsizetype close = stringEnd(open);
    if (close < 0) {
        readCharAt(m_length);
        return unterminatedString();
    }
    const QStringView body(m_data + open + 1, close - open - 1);
    if (m_data[open] == u'"')
        takeDecodedValue(decodePhpDoubleQuoted(body, true, m_buffer));
    else
        m_string = decodePhpSingleQuoted(body, m_buffer);
    readCharAt(close + 1);
    return PhpToken::StringLiteral;
}

void PhpScanner::startHashLine(qsizetype index)
{
    if (index < m_hashLineEnd)
        return; // on the same '#' line still
    const qsizetype lineFeed = indexOfChar(m_data, m_length, index + 1, u'\n');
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

PhpToken PhpScanner::scanHeredoc(const PhpHeredoc &heredoc)
{
    if (heredoc.end < 0) {
        readCharAt(m_length);
        return unterminatedString();
    }
    const QStringView text(m_data, m_length);
    const QStringView body = phpHeredocBody(text, heredoc, m_rawBuffer);
    if (heredoc.nowdoc)
        m_string = body;
    else
        takeDecodedValue(decodePhpDoubleQuoted(body, false, m_buffer));
    readCharAt(heredoc.end);
    return PhpToken::StringLiteral;
}

// The line feed that ends the comment is part of its body and stays the
// current character, so consecutive ':' comments join with line breaks.
PhpToken PhpScanner::scanLineComment()
{
    const qsizetype start = m_position;
    const qsizetype lineFeed = indexOfChar(m_data, m_length, m_position, u'\n');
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
        slash = indexOfChar(m_data, m_length, slash + 1, u'/');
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
