// SPDX-License-Identifier: Apache-2.0
// The written name of a location's file (written_file_name.h).
#include "catalog/written_file_name.h"

QString writtenFileName(const QDir &outputDir, const QString &fileName)
{
    QString name = outputDir.relativeFilePath(fileName);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}
