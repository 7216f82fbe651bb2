// SPDX-License-Identifier: Apache-2.0
// Saving a catalogue under a save request (fileio/guarded_save.h): the form
// of MessageCatalog::save for the callers that make the file's identity a
// condition of the save or only ask whether the file would change, and the
// same save in two steps for outputs that must change together.
#pragma once

#include "catalog/format_registry.h"
#include "fileio/guarded_save.h"

#include <QString>

class MessageCatalog;
struct CatalogIoOptions;

// MessageCatalog::save with the request's checks; outcome, when given, says
// what became of the file (standard output counts as written).
bool saveCatalogFile(const MessageCatalog &catalog, const QString &fileName,
    CatalogIoOptions &options, const QString &format, const SaveRequest &request,
    SaveOutcome *outcome);

// The first step of saveCatalogFile: the format's saver writes the
// catalogue, and the bytes are prepared to replace the file (PreparedSave):
// written and synced beside it, nothing replaced yet. complete is false when
// the saver reported a problem but its output is still to be saved (the
// diagnostics say which). False after appending a diagnostic; nothing was
// touched.
bool prepareCatalogFile(const MessageCatalog &catalog, const QString &fileName,
    CatalogIoOptions &options, const QString &format, const SaveRequest &request,
    PreparedSave *prepared, bool *complete);
// The same with the saver given itself, for a file of no registered format
// (the compiled PHP file that phrasebake writes beside a PHM file).
bool prepareCatalogFile(const MessageCatalog &catalog, const QString &fileName,
    CatalogIoOptions &options, CatalogSaver saver, const SaveRequest &request,
    PreparedSave *prepared, bool *complete);
// The second step: replaces the file. False after appending the diagnostic
// of a failed commit; outcome, when given, says what became of the file.
bool commitCatalogFile(PreparedSave &prepared, CatalogIoOptions &options, SaveOutcome *outcome);
