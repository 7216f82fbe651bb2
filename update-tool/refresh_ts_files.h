// refreshTsFiles: brings every TS file of a run up to date with the messages
// extracted from the sources. Each file is loaded (or started empty when it
// does not exist), merged with the extracted catalogue and saved in the format
// its extension selects. A file that fails to load is left untouched, and the
// remaining files are still updated.
#pragma once

#include "catalog/message_catalog.h"
#include "update-tool/update_flags.h"

#include <QString>
#include <QStringList>

// tsFiles holds absolute paths, sorted and without repeats. The languages
// from the command line (empty when not given) set those of new files and
// only draw a warning when they disagree with an existing file. Progress
// lines, merge reports and the diagnostics of failed loads and saves are
// printed. A file is replaced only if it is still the one that was read (a
// file changed meanwhile is left alone and counts as a failure), and not at
// all when its bytes would stay the same. With CheckOnly nothing is written;
// each file that would change is named and sets anyWouldChange. Returns true
// when every file was loaded (when it existed) and saved, false when some file
// failed to load or to save.
//
// The files are updated on up to jobs threads at once (0: one per core), each
// file on one thread; what each prints comes out in file order, byte for byte
// what one thread would print.
bool refreshTsFiles(const MessageCatalog &extracted, const QStringList &tsFiles,
    const QString &sourceLanguage, const QString &targetLanguage, UpdateFlags flags,
    bool *anyWouldChange = nullptr, int jobs = 0);
