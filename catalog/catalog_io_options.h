// CatalogIoOptions: the settings that one load or save hands to a format
// handler, and the diagnostics that handler and the catalogue collect.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

struct CatalogIoOptions {
    // Context the PHP extractor starts with; it writes back the one it ended with.
    QString fallbackContext;
    // Name of the file being loaded, as passed to MessageCatalog::load.
    QString inputFileName;
    // Absolute directory of the file being saved; base of relative locations.
    QDir outputDir;
    // Patterns of extra keys that the TS writer leaves out.
    QStringList omittedExtraKeys;
    // Error and information texts, in the order they arose.
    QStringList diagnostics;
    // The PHM writer adds its report lines.
    bool verbose = false;
    // The PHM writer leaves out unfinished messages.
    bool skipUnfinished = false;
    // The TS writer writes contexts sorted by name.
    bool sortByContext = false;

    void addDiagnostic(const QString &text) { diagnostics.append(text); }
    // All diagnostics joined with "\n", without a trailing newline.
    QString diagnosticText() const { return diagnostics.join(QLatin1Char('\n')); }
    void clearDiagnostics() { diagnostics.clear(); }
};
