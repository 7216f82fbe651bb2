// SPDX-License-Identifier: Apache-2.0
// The files one run of phrasebake writes, worked out in one place: the name
// of every output (the PHM file and, with -phparray, the compiled PHP file
// beside it), the checks that no output replaces an input or another
// output, made before any file is read, and the save of a released
// catalogue to its files.
#pragma once

#include "fileio/guarded_save.h"
#include "formats/phm/compiled_message_selection.h"
#include "parallel/jobs.h"
#include "release-tool/release_options.h"

#include <QList>
#include <QString>
#include <QStringList>

class MessageCatalog;

// The files that one released catalogue is written to.
struct ReleaseOutput {
    // The inputs whose messages it holds: one TS file in per-file mode,
    // every one with -phm.
    QStringList inputs;
    QString phmFileName; // "-" is standard output
    QString phpArrayFileName; // the compiled PHP file with -phparray, else empty
};

// The PHM name for a TS file: the first registered extension (in registry
// order, compared case-sensitively) that ends the name is cut off with its
// dot, then ".phm" is appended: de.ts -> de.phm, de.TS -> de.TS.phm.
QString phmFileNameFor(const QString &tsFileName);

// The compiled PHP file that -phparray writes beside a PHM file: its name
// with ".php" appended (de.phm -> de.phm.php).
QString phpArrayFileNameFor(const QString &phmFileName);

// The files of a catalogue released to phmFileName.
ReleaseOutput releaseOutputFor(
    const QStringList &inputs, const QString &phmFileName, const ReleaseSettings &settings);

// The outputs of a run over the inputs (releaseInputFiles), in the order
// they are written: one per input, or one for all of them with -phm.
QList<ReleaseOutput> releaseOutputsFor(const QStringList &inputs, const ReleaseSettings &settings);

// Checks the outputs of a run before anything is read; prints the first
// problem found and returns false:
//   "phrasebake error: the PHM output '<name>' is also given as a TS file"
//       an output is one of the inputs, under another spelling or through
//       a hard or symbolic link, so its save would replace an input;
//   "phrasebake error: -phparray needs a PHM file name, not standard output"
//   "phrasebake error: '<input>' and '<input>' would both be written to
//   '<name>'"
//       two inputs (two files, not one named twice) have one output, so the
//       second would replace the first;
//   "phrasebake error: the outputs '<name>' and '<name>' are one file"
//       the PHM and compiled PHP files of one catalogue, through a link.
// An input that no format loads (a PHM file) is left to its load, which
// refuses it before its outputs could be written. sharedFiles, when given,
// tells whether some output is written twice (one TS file named twice).
bool checkReleaseOutputs(const QList<ReleaseOutput> &outputs, const QStringList &inputs,
    const ReleaseSettings &settings, bool *sharedFiles = nullptr);

// The files of one released catalogue made complete beside their targets,
// none of them replaced yet (PreparedSave); discarded when destroyed.
struct PreparedRelease {
    PreparedSave phm;
    PreparedSave phpArray; // with -phparray
    CompiledMessageCounts counts; // for the report printed at the commit
};

// The first step of the save: writes every file of the output beside its
// target (with -check only compares, writes nothing), the PHM file's
// messages selected on up to jobs threads. On failure prints
// "phrasebake error: cannot save '<name>': <diagnostics>", takes back what
// was prepared and returns false; every target is as it was.
bool prepareReleaseOutput(const MessageCatalog &catalog, const ReleaseOutput &output,
    const ReleaseSettings &settings, const Jobs &jobs, PreparedRelease *prepared);

// The second step: replaces the PHM file, prints the PHM writer's report
// (when verbose), then replaces the compiled PHP file. On failure prints
// the error as above and returns false.
bool commitReleaseOutput(
    PreparedRelease &prepared, const ReleaseOutput &output, const ReleaseSettings &settings);

// Both steps (with -check the first alone), on jobs threads.
bool saveReleaseOutput(const MessageCatalog &catalog, const ReleaseOutput &output,
    const ReleaseSettings &settings, const Jobs &jobs);
