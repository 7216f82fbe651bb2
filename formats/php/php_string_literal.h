// Quoted PHP string literals: where one ends, and the value of its body.
//
// In both kinds of literal a backslash takes the next character with it, and
// the first other quote closes the literal. A single-quoted body knows only
// the escapes \\ and \'. A double-quoted body (and a heredoc body, which
// keeps \" as written) knows PHP's double-quoted escapes; a backslash before
// any other character stays as written. Variables are not interpolated: a
// caller only learns whether the body holds an unescaped '$'.
//
// The values are slices of the body when it holds no escape, else they live
// in the caller's buffer, which keeps its capacity from literal to literal.
#pragma once

#include <QString>
#include <QStringView>

// Index of the quote before limit that closes the literal whose opening quote
// is at index of data, or -1 when there is none.
qsizetype phpStringLiteralEnd(const char16_t *data, qsizetype index, qsizetype limit);

// The value of a single-quoted literal's body (the text between the quotes).
QStringView decodePhpSingleQuoted(QStringView body, QString &buffer);

// The value of a double-quoted literal's or a heredoc's body; \" is an
// escape only with quoteEscape. Sets *hasVariable.
QStringView decodePhpDoubleQuoted(
    QStringView body, bool quoteEscape, QString &buffer, bool *hasVariable);
