// SPDX-License-Identifier: Apache-2.0
// PhpScanner: splits the decoded text of one PHP file into the few tokens the
// call extractor needs.
//
// It is not a PHP lexer. Text outside "<?" ... "?>" is skipped. Inside PHP it
// knows identifiers (with the keywords class, tr, translate and null, compared
// case-sensitively), single- and double-quoted string literals with their
// escapes, heredoc and nowdoc literals, "//" and "/* */" comments, and the
// punctuation ( ) { } , . ; Every other character is skipped one at a time,
// so "->", "::" and digits never form tokens. Lines are counted from 1; a
// line feed belongs to the line it begins.
//
// A '#' does not begin a comment: the code after it is scanned as any other,
// so a call on a '#' line is still found. But from a '#' to the end of its
// line (or a close tag before that), the constructs that PHP would take for
// comment text and that do not end on that line stay ordinary characters: a
// quote whose literal does not close on the line, and "<<<". Quotes that do
// close there open literals as anywhere else.
//
// Heredoc ("<<<ID", "<<<\"ID\"") and nowdoc ("<<<'ID'") literals run, as in
// PHP, from the line break after the label to a line holding, after optional
// spaces and tabs, the label followed by no label character; their bodies
// open no strings or comments. The value is the body without the line break
// before the closing line, with as many leading spaces and tabs removed from
// every line as the closing line has; a heredoc then decodes the
// double-quoted escapes except \" (which stays as written, as PHP keeps it)
// and has a variable when it holds an unescaped '$'. Double-quoted and
// heredoc values are PHP's bytes read as UTF-8 (see php_string_literal.h).
//
// Errors: a string literal, heredoc or block comment still open at the end
// of the text prints one warning at once through the warning channel; the
// scan then ends. A double-quoted or heredoc literal that nextToken returns
// and whose bytes are not valid UTF-8 prints a warning and is returned with
// U+FFFD in place of each bad sequence. No input makes it fail otherwise.
//
// One scanner serves one load; all its state lives in the object, so several
// files can be scanned at the same time by separate scanners.
#pragma once

#include "formats/php/php_string_literal.h"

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

struct PhpHeredoc;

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
    // Decoded value of a string literal (also of a heredoc or nowdoc).
    QStringView stringText() const { return m_string; }
    // True when the last double-quoted or heredoc literal held an unescaped '$'.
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
    // Index of the quote before limit (the text's end by default) that
    // closes the literal opened at index, or -1.
    qsizetype stringEnd(qsizetype index, qsizetype limit) const
    {
        return phpStringLiteralEnd(m_data, index, limit);
    }
    qsizetype stringEnd(qsizetype index) const { return stringEnd(index, m_length); }
    // Marks the rest of the line of the '#' at index as a '#' line.
    void startHashLine(qsizetype index);
    // Whether the quote at index is an ordinary character: on a '#' line
    // with no closing quote before its end.
    bool isOrdinaryQuote(qsizetype index);
    PhpToken scanIdentifier();
    PhpToken scanQuotedString();
    // Takes a double-quoted or heredoc value, warning when its bytes are
    // not valid UTF-8.
    void takeDecodedValue(const PhpStringValue &value);
    PhpToken scanHeredoc(const PhpHeredoc &heredoc);
    PhpToken scanLineComment();
    PhpToken scanBlockComment();
    void closeTag(qsizetype next);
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
    // The '#' line, if any, runs up to this index (its line feed or the end).
    qsizetype m_hashLineEnd = -1;
    // Once a quote of a kind (0 for '"', 1 for '\'') finds no closing quote
    // on the '#' line, every later one of its kind there finds none either:
    // each was taken by a backslash in that search. The index of the first.
    qsizetype m_unclosedQuote[2] = { -1, -1 };
    bool m_hasVariable = false;
    QStringView m_identifier;
    QStringView m_comment;
    QStringView m_string;
    QString m_buffer; // string values with escapes; capacity is kept between literals
    QString m_rawBuffer; // an indented heredoc body with its indentation removed
    QString m_fileName;
};
