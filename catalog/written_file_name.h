// SPDX-License-Identifier: Apache-2.0
// writtenFileName: the name under which a file writer names a location's
// source file.
#pragma once

#include <QDir>
#include <QString>

#include <utility>
#include <vector>

// Relative to the directory of the file being written, with forward
// slashes, and without the trailing slash that QDir gives a directory such
// as the root ("../../"): read back, the name must come out as it went in.
QString writtenFileName(const QDir &outputDir, const QString &fileName);

// The same names from one directory, for the thousands of files a
// document's locations name: QDir cleans both paths and splits them anew
// for every name, which took a fifth of writing a TS file. Clean absolute
// names (what locations hold once read) are worked out from the cleaned
// directory kept here; others go through QDir. Safe to use on several
// threads at once.
class WrittenFileNaming {
public:
    explicit WrittenFileNaming(const QString &outputPath);
    QString nameOf(const QString &fileName) const;

private:
    QString m_outputPath;
    // The directory as QDir::relativeFilePath compares it, and where each
    // of its elements starts and how long it is; empty when the directory
    // is not absolute, so that every name goes through QDir.
    QString m_cleanPath;
    std::vector<std::pair<qsizetype, qsizetype>> m_elements;
    bool m_fastPath = false;
};
