// SPDX-License-Identifier: Apache-2.0
// The TS files of a run brought up to date with the messages extracted from
// the sources, in two steps, so that the files can be read while the
// sources are scanned: readTsFiles loads each file (or starts it empty when
// it does not exist), refreshTsFiles merges it with the extracted catalogue
// and saves it in the format its extension selects. A file that fails to
// load is left untouched, and the remaining files are still updated.
#pragma once

#include "catalog/catalog_file_save.h"
#include "catalog/message_catalog.h"
#include "update-tool/update_flags.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A TS file as read before its merge, with what reading it printed, which
// waits for the file's turn.
struct TsFileInput {
    QString fileName;
    QString displayName; // relative to the working directory
    MessageCatalog catalog; // as read, or started empty
    CatalogIoOptions options;
    SaveRequest request; // with the file's identity before it was read
    bool loaded = false; // false when the file exists but could not be read
    QByteArray printed;
};

// Reads the TS files (absolute paths, sorted and without repeats) on up to
// jobs threads (0: one per core) and prints nothing: what a file would print
// (a failed load, dropped duplicates, language warnings) is kept in its
// input. The languages from the command line (empty when not given) set those
// of new files and only draw a warning when they disagree with an existing
// file. Only CheckOnly and NoContextSort of the flags are read.
std::vector<TsFileInput> readTsFiles(const QStringList &tsFiles, const QString &sourceLanguage,
    const QString &targetLanguage, UpdateFlags flags, int jobs = 0);

// Merges and saves the files read. Progress lines, merge reports and the
// diagnostics of failed loads and saves are printed. A file is replaced only
// if it is still the one that was read (a file changed meanwhile is left
// alone and counts as a failure), and not at all when its bytes would stay
// the same. With CheckOnly nothing is written; each file that would change is
// named and sets anyWouldChange. Returns true when every file was loaded
// (when it existed) and saved, false when some file failed to load or to
// save. The inputs are used up.
//
// The files are updated on up to jobs threads at once (0: one per core), each
// file on one thread; what each prints comes out in file order, byte for byte
// what one thread would print.
bool refreshTsFiles(const MessageCatalog &extracted, std::vector<TsFileInput> &inputs,
    UpdateFlags flags, bool *anyWouldChange = nullptr, int jobs = 0);
