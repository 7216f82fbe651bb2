// SPDX-License-Identifier: Apache-2.0
// The placeholder check of phrasebake -placeholders: a translation that is
// shipped must keep the placeholders of its source text, or the application
// substitutes into a text that lacks them (or holds ones it never fills).
//
// Placeholders, found anywhere in a text, and what must be the same in the
// source text and the translation (msgfmt -c is the model):
// - "%1" to "%99" and "%n" (filled by position and with a count): the same
//   set, in any order and as often as the text likes. Every form of a plural
//   message needs "%n" too: the PHM file holds the first form for every
//   count.
// - printf conversions "%[argnum$][flags][width][.precision]conversion" with
//   the flags "-", "+", "0" and "'" with a padding character, and the
//   conversions b c d e E f F g G h H o s u x X: the same arguments with the
//   same kind of value (integer: b d o u x X; floating point: e E f F g G h
//   H; character: c; string: s). Numbered ones ("%2$s") take the argument
//   they name, the others ("%s", "%05.2f") arguments 1, 2 ... in order, so
//   "%s has %d" may become "%2$d hat %1$s" but not "%d hat %s". Width,
//   precision and flags may change.
// A "%" followed by digits and a conversion is a printf conversion ("%2d"),
// followed by digits alone a numbered placeholder ("%2"). "%%" is a percent
// sign. A space is no flag, unlike for printf: "50 % de" holds no "% d".
#pragma once

#include "release-tool/release_options.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class MessageCatalog;

// The placeholders of a text in the order they appear ("%1", "%n", "%s",
// "%1$s", "%05.2f").
QStringList placeholdersOf(QStringView text);

// Whether the translation keeps the placeholders of the source text.
bool keepsPlaceholders(QStringView sourceText, QStringView translation);

// Prints a warning for every non-empty translation of the catalogue that the
// settings would write (the first one of each message written to the PHM
// file; with -phparray every form of a plural message, which the compiled PHP
// file holds) and that does not keep the placeholders of its source text,
// naming the TS file and the message's source location:
//   phrasebake warning: <ts file>: <file>:<line>: the translation does not
//   keep the placeholders of its source text
// followed by the two texts with their placeholders. Returns the number of
// such translations.
int warnPlaceholderMismatches(
    const MessageCatalog &catalog, const QString &tsFileName, const ReleaseSettings &settings);

// The check of a run, before anything is written: reads every TS file on its
// own (a file that does not load is left to the release, which reports it)
// and warns as above. With -placeholders error, when some translation does
// not keep its placeholders, prints "phrasebake error: <n> translation(s) do
// not keep the placeholders of their source texts; nothing is written" and
// returns false.
bool checkPlaceholders(const QStringList &tsFileNames, const ReleaseSettings &settings);
