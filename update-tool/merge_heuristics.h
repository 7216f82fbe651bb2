// SPDX-License-Identifier: Apache-2.0
// The two heuristics that fill in translations for untranslated messages
// after a merge, and the number helpers they are built on. Both change the
// catalogue in place, print nothing and return how many messages received a
// translation.
//
// Same-text: an untranslated unfinished message takes all translations of a
// translated message (of any state) with the same source text, unless that
// text was translated in two different ways somewhere in the catalogue.
//
// Number: an untranslated unfinished message whose text differs from a
// finished or obsolete message (with exactly one translation) only in its
// numbers takes that translation with the numbers replaced. An untranslated
// plural message looks first among the plural messages with several forms
// and takes every form, each with its numbers replaced.
#pragma once

#include "catalog/message_catalog.h"
#include "parallel/jobs.h"

#include <QString>

// jobs: the texts are compared, or read for numbers, on up to that many
// threads (0: every core); the outcome does not depend on it.
int sameTextHeuristic(MessageCatalog &catalog, const Jobs &jobs = 1);
int numberHeuristic(MessageCatalog &catalog, const Jobs &jobs = 1);

// Length of the number starting at position, 0 when no decimal digit is
// there (also for positions outside the text). One or two punctuation or
// white-space characters may join digit groups ("3.14", "1, 2"); a number
// never ends in such a character.
int numberRunLength(const QString &text, int position);
// The text with every number, and the one character after it, replaced by
// "0"; empty when the text holds no number.
QString numberPatternKey(const QString &text);
// The old translation with the numbers of the old source text replaced by the
// matching numbers of the new source text. Numbers that cannot be placed are
// appended as " {n?}", ambiguous ones as " {a or b?}".
QString renumberTranslation(
    const QString &oldTranslation, const QString &oldSource, const QString &newSource);
