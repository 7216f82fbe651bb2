// The release flow of phrasebake: load TS files, clean the catalogue and save
// it as a PHM file, one per TS file or one for all of them (-phm).
//
// Everything is printed on the warning channel (standard error); standard
// output receives only a PHM file named "-". The first failing load or save
// ends the run; PHM files written before it stay.
#pragma once

#include "release-tool/release_options.h"

#include <QString>
#include <QStringList>

class MessageCatalog;

// Loads the file (format chosen by its name, TS by default) into the
// catalogue and prints the reader's warnings. On failure prints
// "phrasebake error: <diagnostics>" and returns false.
bool loadReleaseInput(MessageCatalog &catalog, const QString &fileName);

// The PHM name for a TS file: the first registered extension (in registry
// order, compared case-sensitively) that ends the name is cut off with its
// dot, then ".phm" is appended: de.ts -> de.phm, de.TS -> de.TS.phm.
QString phmFileNameFor(const QString &tsFileName);

// The compiled PHP file that -phparray writes beside a PHM file: its name
// with ".php" appended (de.phm -> de.phm.php).
QString phpArrayFileNameFor(const QString &phmFileName);

// Drops duplicates (and warns about them), optionally translations equal to
// their source text, and saves the catalogue as PHM to outputName ("-" is
// standard output), then with -phparray as a compiled PHP file to outputName
// + ".php". On failure prints "phrasebake error: cannot save ..." and
// returns false.
bool releaseCatalog(
    MessageCatalog &catalog, const QString &outputName, const ReleaseSettings &settings);

// Loads one TS file into a catalogue of its own and releases it beside it.
bool releaseTsFile(const QString &tsFileName, const ReleaseSettings &settings);

// A whole run on the program's arguments (program name first); returns the
// exit status. A PHM output name that is also given as a TS file stops the
// run before any file is read, as the save would overwrite that TS file.
int runRelease(const QStringList &arguments);
