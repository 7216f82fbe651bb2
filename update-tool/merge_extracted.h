// SPDX-License-Identifier: Apache-2.0
// mergeExtracted: combines the catalogue read from a TS file (the
// translators' work) with the catalogue extracted from the sources (what the
// code says today) into a new catalogue.
//
// Every existing message is kept with its translations and marked as found
// again, changed (when the similar-text test finds it at the same location
// with a similar text) or obsolete; every extracted message the existing
// catalogue lacks is added. Then the same-text and number heuristics run.
// The merge never fails and prints nothing; in verbose mode it appends its
// statistics to the caller's report text.
#pragma once

#include "catalog/message_catalog.h"
#include "parallel/jobs.h"
#include "update-tool/update_flags.h"

#include <QString>

struct MergeCounts {
    int added = 0; // revived, adapted to a changed text, or newly extracted
    int known = 0; // found again unchanged and not obsolete before
    int obsoleted = 0; // made obsolete by this merge
    int similar = 0; // adapted to a changed text by the similar-text test
    int sameText = 0; // translations the same-text heuristic provided
    int number = 0; // translations the number heuristic provided
    // Found again and not obsolete before: changed in another field than its
    // locations (state, plural form, extracted comment, ...), or changed in
    // its locations only.
    int changed = 0;
    int moved = 0;
};

// The merged catalogue takes the existing catalogue's languages, location
// style, codec and file-level extras. Uses SimilarText, SameText, Number,
// LocationsNone (new messages go to the end instead of next to their
// neighbours by line), Verbose and DropObsolete (wording of the report).
MessageCatalog mergeExtracted(const MessageCatalog &existing, const MessageCatalog &extracted,
    UpdateFlags flags, QString &report);

// The same, with the counts of the two passes handed back when counts is
// given, and the lookups of both passes run on up to jobs threads (0: every
// core); the result does not depend on jobs.
MessageCatalog mergeExtracted(const MessageCatalog &existing, const MessageCatalog &extracted,
    UpdateFlags flags, QString &report, MergeCounts *counts, const Jobs &jobs = 1);
