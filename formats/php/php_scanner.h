// PhpScanner: splits the decoded text of one PHP file into the few tokens the
// call extractor needs.
//
// It is not a PHP lexer. Text outside "<?" ... "?>" is skipped. Inside PHP it
// knows identifiers (with the keywords class, tr, translate and null, compared
// case-sensitively), single- and double-quoted string literals with their
// escapes, "//" and "/* */" comments, and the punctuation ( ) { } , . ;
// Every other character is skipped one at a time, so "->", "::", "#" and
// digits never form tokens. Lines are counted from 1; a line feed belongs to
// the line it begins.
//
// Errors: a string literal or a block comment still open at the end of the
// text prints one warning at once through the warning channel; the scan then
// ends. No input makes it fail otherwise.
//
// One scanner serves one load; all its state lives in the object, so several
// files can be scanned at the same time by separate scanners.
#pragma once

#include <QString>
#include <QStringView>

enum class PhpToken : int {
    None = -1, // before the first token
    EndOfInput = 0,
    CloseTag,
    KeywordClass,
    KeywordTr,
    KeywordTranslate,
    KeywordNull,
    Identifier,
    Comment,
    StringLiteral,
    Dot,
    Comma,
    Semicolon,
    OpenBrace,
    CloseBrace,
    OpenParenthesis,
    CloseParenthesis,
};

class PhpScanner {
public:
    // The text must outlive the scanner. The file name is used in warnings.
    PhpScanner(QStringView text, const QString &fileName);

    // Scans the next token. Once EndOfInput is returned it is returned again.
    PhpToken nextToken();
    // Like nextToken, but passes over every token that a caller looking only
    // for calls and extra comments ignores: other identifiers, null, strings,
    // punctuation, close tags and comments not beginning with ':'. Semicolons
    // and closing braces are returned only when stopAtStatementEnd is set.
    // Line numbers, the PHP mode and the warnings come out as with nextToken.
    PhpToken nextSignificantToken(bool stopAtStatementEnd);

    // Line on which the last token began (for EndOfInput from nextToken: the
    // line of the character the search for it looked at last; undefined
    // after nextSignificantToken). Not const: lines are counted on demand.
    // Saturates at INT_MAX.
    int tokenStartLine() { return lineAt(m_tokenStartIndex); }
    // Index in the text of the first character of the last token, and of the
    // first character after it (the text's length at its end); undefined for
    // EndOfInput. Between two tokens lie only skipped characters.
    qsizetype tokenStartIndex() const { return m_tokenStartIndex; }
    qsizetype tokenEndIndex() const { return m_char < 0 ? m_length : m_position - 1; }

    // Texts of the last token; they stay valid until the next scan. Empty for
    // tokens of other kinds.
    QStringView identifierText() const { return m_identifier; }
    // Body of a comment: for "//" everything after it up to and including the
    // line feed, for "/* */" everything between the delimiters.
    QStringView commentText() const { return m_comment; }
    // Decoded value of a string literal.
    QStringView stringText() const { return m_string; }
    // True when the last double-quoted literal held an unescaped '$'.
    bool hasVariable() const { return m_hasVariable; }

private:
    void readChar()
    {
        if (m_position < m_length)
            m_char = m_data[m_position++];
        else
            m_char = -1;
    }
    // Continues reading at index (at most the length).
    void readCharAt(qsizetype index)
    {
        m_position = index;
        readChar();
    }
    // 1 + the number of line feeds up to and including index.
    int lineAt(qsizetype index);

    void clearTokenTexts();
    bool skipToOpenTag();
    void skipOtherCharacters();
    // The keyword that begins at index, if an identifier begins there, else
    // Identifier; *runEnd is the end of the run of identifier characters.
    PhpToken keywordAt(qsizetype index, qsizetype *runEnd) const;
    // Index of the quote that closes the literal opened at index, or -1.
    qsizetype stringEnd(qsizetype index) const;
    PhpToken scanIdentifier();
    PhpToken scanDoubleQuotedString();
    PhpToken scanSingleQuotedString();
    PhpToken scanLineComment();
    PhpToken scanBlockComment();
    // Switches the string value from a slice of the text to m_buffer.
    void startBuffer(qsizetype sliceStart);
    PhpToken unterminatedString();

    const char16_t *m_data;
    qsizetype m_length;
    qsizetype m_position = 0; // index of the next character to read
    int m_char = -1; // the character last read (at m_position - 1), or -1 at the end
    qsizetype m_tokenStartIndex = -1; // index of the character the last token began at
    // Lines are counted on demand: m_countedLines line feeds lie before m_countedEnd.
    qsizetype m_countedEnd = 0;
    qint64 m_countedLines = 0;
    bool m_insidePhp = false;
    bool m_buffered = false; // the string value lives in m_buffer
    bool m_hasVariable = false;
    QStringView m_identifier;
    QStringView m_comment;
    QStringView m_string;
    QString m_buffer; // string values with escapes; capacity is kept between literals
    QString m_fileName;
};
