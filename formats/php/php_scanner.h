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

    // Line on which the last token began (for EndOfInput: the line where the
    // search for it last looked at a character).
    int tokenStartLine() const { return clampedLine(m_tokenStartLine); }

    // Texts of the last token; they stay valid until the next call of
    // nextToken. Empty for tokens of other kinds.
    QStringView identifierText() const { return m_identifier; }
    // Body of a comment: for "//" everything after it up to and including the
    // line feed, for "/* */" everything between the delimiters.
    QStringView commentText() const { return m_comment; }
    // Decoded value of a string literal.
    QStringView stringText() const { return m_string; }
    // True when the last double-quoted literal held an unescaped '$'.
    bool hasVariable() const { return m_hasVariable; }

private:
    static int clampedLine(qint64 line) { return line > 0x7fffffff ? 0x7fffffff : int(line); }

    void readChar()
    {
        if (m_position < m_length) {
            m_char = m_data[m_position++];
            if (m_char == u'\n')
                ++m_line;
        } else {
            m_char = -1;
        }
    }

    bool skipToOpenTag();
    void skipOtherCharacters();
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
    int m_char = -1; // the character last read, or -1 at the end
    qint64 m_line = 1;
    qint64 m_tokenStartLine = 1;
    bool m_insidePhp = false;
    bool m_buffered = false; // the string value lives in m_buffer
    bool m_hasVariable = false;
    QStringView m_identifier;
    QStringView m_comment;
    QStringView m_string;
    QString m_buffer; // string values with escapes; capacity is kept between literals
    QString m_fileName;
};
