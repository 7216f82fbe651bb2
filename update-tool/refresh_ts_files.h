// SPDX-License-Identifier: Apache-2.0
// The TS files of a run brought up to date with the messages extracted from
// the sources, in two steps, so that the files can be read while the
// sources are scanned: readTsFile loads a file (or starts it empty when it
// does not exist), refreshTsFiles reads the rest and merges each with the extracted catalogue
// and saves it in the format its extension selects. A file that fails to
// load is left untouched, and the remaining files are still updated.
#pragma once

#include "catalog/catalog_file_save.h"
#include "catalog/message_catalog.h"
#include "parallel/parallel_work.h"
#include "update-tool/read_claims.h"
#include "update-tool/update_flags.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A TS file of the run, read before its merge, with what reading it printed,
// which waits for the file's turn.
struct TsFileInput {
    QString fileName;
    QString displayName; // relative to the working directory
    MessageCatalog catalog; // as read, or started empty
    CatalogIoOptions options;
    SaveRequest request; // with the file's identity before it was read
    bool read = false; // readTsFile has run
    bool loaded = false; // false when the file exists but could not be read
    QByteArray printed;
    Jobs jobs = 1; // threads its reading, merge and writing may use (jobsOfFile)
};

// The inputs of the TS files (absolute paths, sorted and without repeats),
// none read yet. A lone file is read and written on up to jobs threads;
// several files, which are updated side by side, share them.
std::vector<TsFileInput> tsFileInputs(const QStringList &tsFiles, const Jobs &jobs = 1);

// Reads the file unless it was read already, printing nothing: what it would
// print (a failed load, dropped duplicates, language warnings) is kept in the
// input. The languages from the command line (empty when not given) set those
// of a new file and only draw a warning when they disagree with an existing
// file. Only CheckOnly and NoContextSort of the flags are read. Files are
// read on any thread, one thread a file.
void readTsFile(TsFileInput &input, const QString &sourceLanguage, const QString &targetLanguage,
    UpdateFlags flags);

// Reads the files not read yet, merges and saves every file. Progress lines, merge reports and the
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
// what one thread would print. The extracted catalogue is used up as well:
// it is left empty. With claims, another thread may still be reading some of
// the files: each file is read by whoever claims it first. end says what
// becomes of the catalogues of a lone file and of the extracted one.
bool refreshTsFiles(MessageCatalog &extracted, std::vector<TsFileInput> &inputs,
    const QString &sourceLanguage, const QString &targetLanguage, UpdateFlags flags,
    bool *anyWouldChange = nullptr, const Jobs &jobs = 0, ReadClaims *claims = nullptr,
    RunEnd end = RunEnd::FreeValues);
