// SPDX-License-Identifier: Apache-2.0
// Finding the PHP files of a source tree and pairing them with their templates.
//
// The scan is recursive and depth-first; each directory is listed sorted by
// name (plain code-unit order), so the same tree gives the same extraction
// on every file system. It takes files named "*.php" in any letter case and
// every directory, but no symbolic links and no hidden or system entries.
//
// Each PHP file is paired with its ".html.php" template, so that the class
// context of the PHP file carries over into the template (see
// extract_sources.h).
//
// Entries matched by -exclude patterns are left out, and excluded directories
// are not entered (see source_exclusion.h). An excluded template is still
// read with its PHP file when that file is taken.
#pragma once

#include "parallel/jobs.h"
#include "update-tool/source_exclusion.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Appends the canonical paths ("/" as separator) of the PHP files below the
// directory to files. A directory that cannot be listed, and an entry whose
// name is not valid UTF-8, is skipped after a warning naming it; the result
// is then false (the scan is incomplete). When otherTemplates is given, it
// receives the paths of the entries ending in ".html.php" that are not taken
// (links, devices), so that buildSourcePairs need not look at the disk for
// every file; excluded templates count among those entries. Directories are
// listed on up to jobs threads (0: every core), with the same result and
// warnings for every number.
bool scanSourceTree(const QString &directory, QStringList &files,
    QSet<QString> *otherTemplates = nullptr, const ExcludePatterns &excluded = {},
    const Jobs &jobs = 0);

// Removes from files, found by scanSourceTree below directory, those that the
// patterns exclude, as if the scan had been made with them; the templates
// among them go to otherTemplates.
void dropExcludedFiles(const QString &directory, const ExcludePatterns &excluded,
    QStringList &files, QSet<QString> *otherTemplates);

// A PHP file and its template; either may be empty.
struct SourcePair {
    QString phpFile;
    QString templateFile;

    friend bool operator==(const SourcePair &a, const SourcePair &b)
    {
        return a.phpFile == b.phpFile && a.templateFile == b.templateFile;
    }
};

// The template of a PHP file: its directory, "/", its name up to the first
// ".", and ".html.php" ("shop/cart.old.php" gives "shop/cart.html.php").
QString companionFileName(const QString &phpFile);

// Every PHP file in list order with its template when one exists, then every
// template that no PHP file claimed, on its own. With otherTemplates from
// the scan that found sourceFiles, a template that is neither among the files
// nor among those entries is known not to exist. The templates are looked
// for on up to jobs threads.
QList<SourcePair> buildSourcePairs(const QStringList &sourceFiles,
    const QSet<QString> *otherTemplates = nullptr, const Jobs &jobs = 1);
