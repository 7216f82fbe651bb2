// SPDX-License-Identifier: Apache-2.0
// writtenFileName: the name under which a file writer names a location's
// source file.
#pragma once

#include <QDir>
#include <QString>

// Relative to the directory of the file being written, with forward
// slashes, and without the trailing slash that QDir gives a directory such
// as the root ("../../"): read back, the name must come out as it went in.
QString writtenFileName(const QDir &outputDir, const QString &fileName);
