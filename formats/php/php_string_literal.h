// SPDX-License-Identifier: Apache-2.0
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

// The value of a double-quoted literal's or a heredoc's body, read as PHP
// reads it: the escapes give bytes (\x.., octal \... taken modulo 256,
// \e) or a character's UTF-8 bytes (\u{...}), the other characters their
// UTF-8 bytes, and the bytes are then read as UTF-8, with U+FFFD for each
// invalid sequence (validUtf8 false). A "\u" without '{' and a "\u{" PHP
// refuses to compile stay as written. \" is an escape only with quoteEscape.
struct PhpStringValue {
    QStringView text;
    bool hasVariable = false; // an unescaped '$'
    bool validUtf8 = true;
};
PhpStringValue decodePhpDoubleQuoted(QStringView body, bool quoteEscape, QString &buffer);
