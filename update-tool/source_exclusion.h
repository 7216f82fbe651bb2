// SPDX-License-Identifier: Apache-2.0
// The patterns of phrasegrab's -exclude, which leave parts of the source
// tree out of the scan (third-party code such as vendor/ or node_modules/).
//
// A pattern is a glob: "*" matches any run of characters and "?" any one
// character, neither of them "/"; "[...]" matches one of the characters
// listed ("[!...]" one that is not). An entry below the source directory is
// excluded when a pattern matches its path relative to the source directory
// ("lib/legacy", "pages/Old.php") or its name ("vendor", "*.tpl.php"); a
// pattern that ends in "/" matches directories only. The scan does not enter
// an excluded directory, so nothing below it is taken. Matching is
// case-sensitive.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

struct ExcludePattern {
    QRegularExpression glob;
    bool directoriesOnly = false;
};

using ExcludePatterns = QList<ExcludePattern>;

// The pattern of one -exclude argument; false for a pattern that is not a
// valid glob (an unclosed "[").
bool parseExcludePattern(const QString &text, ExcludePattern *pattern);

// Whether the entry at relativePath ("/" between names, none in front) is
// excluded by a pattern: its path or its last name matches. Directories
// above it are not looked at.
bool isExcludedEntry(const ExcludePatterns &patterns, QStringView relativePath, bool isDirectory);

// Whether the file at relativePath, or any directory on the way to it, is
// excluded: what the scan would have left out.
bool isExcludedFile(const ExcludePatterns &patterns, QStringView relativePath);
