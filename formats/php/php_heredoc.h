// SPDX-License-Identifier: Apache-2.0
// Heredoc and nowdoc literals: where they lie in the text and their body
// with the closing line's indentation removed.
//
// As PHP does, a heredoc opens with "<<<", spaces and tabs, the label bare or
// in double quotes (in single quotes for a nowdoc), and a line break ("\n",
// "\r\n" or "\r"). It closes on the first later line that holds, after spaces
// and tabs, the label followed by no label character (a heredoc's
// interpolations are not looked into). Labels are made of PHP's label
// characters, which include every byte from 0x80 on and so every character
// outside ASCII.
#pragma once

#include <QString>
#include <QStringView>

// Where the parts of a heredoc or nowdoc literal lie in the text.
struct PhpHeredoc {
    qsizetype bodyStart = 0;
    qsizetype bodyEnd = 0; // before the line break ahead of the closing line
    qsizetype end = -1; // after the closing label; -1 when the text ends first
    qsizetype indentation = 0; // spaces and tabs ahead of the closing label
    bool nowdoc = false;
};

// Whether a heredoc or nowdoc opens at index of text; if so, fills *heredoc
// (with end -1 when no closing line follows).
bool findPhpHeredoc(QStringView text, qsizetype index, PhpHeredoc *heredoc);

// The body of a closed heredoc as written, with as many leading spaces and
// tabs removed from every line as the closing line has: a slice of text, or
// buffer holding the body when there is indentation to remove. Escapes are
// left alone (so an escaped space is never indentation), as PHP does.
QStringView phpHeredocBody(QStringView text, const PhpHeredoc &heredoc, QString &buffer);
