// SPDX-License-Identifier: Apache-2.0
// Matching of -exclude patterns against paths below the source directory.
#include "update-tool/source_exclusion.h"

bool parseExcludePattern(const QString &text, ExcludePattern *pattern)
{
    QString glob = text;
    // Noted before the slashes are cut: "vendor/" becomes the glob "vendor", for directories only.
    pattern->directoriesOnly = glob.endsWith(QLatin1Char('/'));
    while (glob.endsWith(QLatin1Char('/')))
        glob.chop(1);
    // The converted expression is anchored at both ends, so "lib" does not match "mylib".
    pattern->glob = QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob));
    // Empty text or slashes alone are refused.
    return !glob.isEmpty() && pattern->glob.isValid();
}

bool isExcludedEntry(const ExcludePatterns &patterns, QStringView relativePath, bool isDirectory)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    const QStringView name = relativePath.mid(slash + 1);
    for (const ExcludePattern &pattern : patterns) {
        if (pattern.directoriesOnly && !isDirectory)
            continue;
        // Without a slash the name is the whole path, so a second match would tell nothing new.
        if (pattern.glob.match(relativePath).hasMatch()
            || (slash >= 0 && pattern.glob.match(name).hasMatch()))
            return true;
    }
    return false;
}

bool isExcludedFile(const ExcludePatterns &patterns, QStringView relativePath)
{
    // "a/b/c.php" is tested as the directories "a" and "a/b", then as a file below.
    for (qsizetype slash = relativePath.indexOf(QLatin1Char('/')); slash >= 0;
         slash = relativePath.indexOf(QLatin1Char('/'), slash + 1)) {
        if (isExcludedEntry(patterns, relativePath.left(slash), true))
            return true;
    }
    return isExcludedEntry(patterns, relativePath, false);
}
