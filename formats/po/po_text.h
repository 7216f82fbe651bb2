// SPDX-License-Identifier: Apache-2.0
// The quoted strings of PO files: writing a text as gettext lays it out, and
// decoding the quoted strings of a line back to text.
//
// A string is UTF-8 between double quotes. The writer escapes backslash,
// double quote and the control characters gettext names (\a \b \t \n \v \f
// \r); U+0000 becomes \000 and the other control characters stay as they
// are, as gettext's own tools write them. A text holding a line feed before
// its end is laid out as gettext does without line wrapping: an empty first
// string, then one string per line, each ending in its \n. The decoder also
// takes octal (\ooo) and hexadecimal (\xhh) escapes, which stand for bytes
// of the file's encoding.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Appends `prefix keyword "text"\n`, or the multi-line form with every line
// starting with prefix. False when the text holds a lone surrogate, which
// UTF-8 cannot carry (what was appended is then incomplete).
bool appendPoString(QByteArray &out, const char *prefix, const char *keyword, QStringView text);

// Appends the text as one quoted string on the current line (\n escaped).
bool appendQuotedText(QByteArray &out, QStringView text);

// Appends the text's UTF-8 bytes; false on a lone surrogate.
bool appendUtf8(QByteArray &out, QStringView text);

// Decodes the quoted string that starts at text[*position] (a '"') into
// bytes appended to out, and moves *position past the closing quote. False,
// with *error set, when the string is not closed or an escape is unknown.
bool decodeQuotedString(QByteArrayView text, qsizetype *position, QByteArray &out, QString *error);
