// SPDX-License-Identifier: Apache-2.0
// What phrasegrab -check says about a TS file that would change: one line a
// CI log can show, counting each kind of change the update would make, and
// the test behind -check-ignore-locations, which counts a file whose only
// changes are locations as current.
//
//   phrasegrab check: 'de.ts' would change: 2 added, 1 made obsolete,
//   1 changed, 1 adapted by similar text, 1 adapted by same text,
//   1 adapted by number, 3 with moved locations.
//
// (one line; kinds that do not occur are left out, "obsolete removed" takes
// the place of "made obsolete" with -no-obsolete). When the bytes would
// change without any message changing (an older format, a language taken
// from the file name, a duplicate dropped), the line says "no message
// changes, the file would be rewritten".
#pragma once

#include "catalog/message_catalog.h"
#include "fileio/guarded_save.h"
#include "update-tool/merge_extracted.h"

#include <QString>

// The changes of one file's update.
struct CheckCounts {
    MergeCounts merge;
    int removedObsolete = 0; // dropped by -no-obsolete
    bool locationsWritten = true; // false when the file keeps no locations
};

// The whole line, ending in a newline.
QString checkLine(const QString &displayName, const CheckCounts &counts);

// Whether the merged catalogue, with every message that the existing one
// holds given back its old locations, would leave the file as it is (a dry
// run of the save under request). False also when some message is new.
bool onlyLocationsChange(const MessageCatalog &existing, const MessageCatalog &merged,
    const QString &fileName, CatalogIoOptions &options, const SaveRequest &request);
