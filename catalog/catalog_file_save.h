// Saving a catalogue under a save request (fileio/guarded_save.h): the form
// of MessageCatalog::save for the callers that make the file's identity a
// condition of the save or only ask whether the file would change.
#pragma once

#include "fileio/guarded_save.h"

#include <QString>

class MessageCatalog;
struct CatalogIoOptions;

// MessageCatalog::save with the request's checks; outcome, when given, says
// what became of the file (standard output counts as written).
bool saveCatalogFile(const MessageCatalog &catalog, const QString &fileName,
    CatalogIoOptions &options, const QString &format, const SaveRequest &request,
    SaveOutcome *outcome);
