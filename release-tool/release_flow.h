// SPDX-License-Identifier: Apache-2.0
// The release flow of phrasebake: load TS files, clean the catalogue and save
// it as a PHM file, one per TS file or one for all of them (-phm).
//
// Everything is printed on the warning channel (standard error); standard
// output receives only a PHM file named "-". The first failing load or save
// ends the run; PHM files written before it stay.
#pragma once

#include "parallel/parallel_work.h"
#include "release-tool/release_options.h"
#include "release-tool/release_outputs.h"

#include <QString>
#include <QStringList>

class MessageCatalog;

// Loads the file (format chosen by its name, TS by default) into the
// catalogue, a large TS file on up to readJobs threads, and prints the
// reader's warnings. On failure prints "phrasebake error: <diagnostics>" and
// returns false.
bool loadReleaseInput(MessageCatalog &catalog, const QString &fileName, const Jobs &readJobs);

// Drops duplicates (and warns about them) and optionally translations equal
// to their source text, with the progress lines (none with -check), on up
// to jobs threads.
void cleanForRelease(MessageCatalog &catalog, const QString &outputName,
    const ReleaseSettings &settings, const Jobs &jobs);

// Cleans the catalogue as above and saves the catalogue to the output's files
// (saveReleaseOutput), on jobs threads. On failure prints "phrasebake
// error: cannot save ..." and returns false.
bool releaseCatalog(MessageCatalog &catalog, const ReleaseOutput &output,
    const ReleaseSettings &settings, const Jobs &jobs);
// The same to the PHM file outputName ("-" is standard output) and with
// -phparray the compiled PHP file beside it.
bool releaseCatalog(
    MessageCatalog &catalog, const QString &outputName, const ReleaseSettings &settings);

// A whole run on the program's arguments (program name first); returns the
// exit status. The outputs are checked before any file is read
// (checkReleaseOutputs). In per-file mode the TS files are compiled on up to
// -jobs threads and replaced in argument order, so that files, messages and
// their order are the same for any number of threads. With -check every
// file is compiled and none written; status 0 when all of them compiled.
// end says what becomes of the catalogues read (main leaves them to the
// exit).
int runRelease(const QStringList &arguments, RunEnd end = RunEnd::FreeValues);
