// SPDX-License-Identifier: Apache-2.0
// Command line of phrasebake: the settings of one run and the two passes
// over the arguments (first the options, then the TS files to process).
//
//   phrasebake [options] ts-files [-phm phm-file]
//
// Arguments are compared exactly. -help (or --help), -version (or
// --version), an unknown argument beginning with '-' (a lone '-' included),
// a trailing -phm, a -placeholders without warn or error and a -jobs
// without a whole number from 1 up end the first pass at once; the first of them met decides the
// outcome.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// -placeholders: whether translations are checked for the placeholders of
// their source texts before anything is written (see placeholder_check.h).
enum class PlaceholderCheck {
    Off,
    Warn, // -placeholders warn: warn and write all the same
    Error, // -placeholders error: warn and write nothing, exit status 1
};

struct ReleaseSettings {
    bool verbose = true; // -silent clears, -verbose sets; the last one wins
    bool ignoreUnfinished = false; // -nounfinished
    bool removeIdentical = false; // -removeidentical
    // -phparray: beside each PHM file also the compiled PHP file named after
    // it with ".php" appended (de.phm.php).
    bool phpArray = false;
    QString phmOutputName; // -phm <name>; empty means one PHM file per TS file
    int tsFileCount = 0; // arguments that are neither options nor the -phm value
    // The PHM output name is also one of those arguments. The second pass
    // would skip that file and the save would then overwrite it, so the run
    // is refused instead.
    bool phmOutputIsTsFile = false;
    PlaceholderCheck placeholderCheck = PlaceholderCheck::Off;
    // -check: every file is compiled and none written; the exit status says
    // whether all of them compiled (and kept their placeholders, with
    // -placeholders error).
    bool checkOnly = false;
    // -jobs N: at most N threads compile the TS files of the per-file mode
    // and read a large TS file (N >= 1); 0, without -jobs, means one per core.
    int jobs = 0;
    // Positions of the values of -placeholders and -jobs, which the second
    // pass skips.
    QList<qsizetype> optionValuePositions;
};

enum class ReleaseCommand {
    Run, // process the files
    ShowHelp, // print the usage text, exit status 0
    ShowVersion, // print name and version on standard output, exit status 0
    UsageError, // print the usage text, exit status 1
};

// The first pass over the arguments after the program name (arguments[0]).
// UsageError also when there is no argument or no TS file name at all.
ReleaseCommand parseReleaseArguments(const QStringList &arguments, ReleaseSettings *settings);

// The second pass: the arguments after the program name that neither begin
// with '-' nor equal the PHM output name nor are the value of an option, in
// order.
QStringList releaseInputFiles(const QStringList &arguments, const ReleaseSettings &settings);

// The threads a run may use: -jobs, or one per core without it.
int releaseThreadCount(const ReleaseSettings &settings);

// The usage text, ending in a newline of its own.
QString releaseUsageText();
