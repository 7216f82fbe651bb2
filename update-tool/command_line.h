// SPDX-License-Identifier: Apache-2.0
// The command line of phrasegrab:
//     phrasegrab [options] [source-path] -ts ts-files
// Arguments are read left to right; the first error prints its message and
// ends the run with status 1 before anything is extracted or written;
// -help (usage on standard error) and -version (name and version on standard
// output) end it with status 0. The source directory is only checked here
// (and named by the "Scanning directory" line when verbose at that point);
// the update scans it once every option is known, so an option
// applies wherever it stands.
#pragma once

#include "update-tool/source_exclusion.h"
#include "update-tool/update_flags.h"

#include <QSet>
#include <QString>
#include <QStringList>

// What the arguments asked for.
struct UpdateRequest {
    UpdateFlags flags = defaultUpdateFlags();
    QString sourceLanguage;
    QString targetLanguage;
    // Canonical path of the source directory; empty when none was given.
    QString sourceDirectory;
    // Absolute paths of the accepted TS files, in argument order.
    QStringList tsFiles;
    // Canonical paths of the PHP files found under the source directory.
    QStringList sourceFiles;
    // Entries of the scanned tree that may be templates without being PHP files.
    QSet<QString> otherTemplates;
    // -exclude patterns, wherever they stand on the command line.
    ExcludePatterns excludePatterns;
    // -jobs: the threads the scan and the update may use; 0 for every core.
    int jobs = 0;
    // Plain arguments met: the source path and the TS files together.
    int fileArgumentCount = 0;
    // An existing TS file was left out because it is not writable.
    bool skippedTsFile = false;
    // Some directory or file name of the source tree could not be read.
    bool scanIncomplete = false;
};

enum class CommandLineResult {
    Run, // go on with extraction and update
    ExitSuccess, // help or the version was shown
    ExitFailure, // an error was shown
};

// Reads the arguments that follow the program name into request, printing
// errors, warnings and the usage text as they arise.
CommandLineResult readCommandLine(const QStringList &arguments, UpdateRequest &request);

// Prints the 23-line usage text.
void showUsage();
