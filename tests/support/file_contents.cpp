// SPDX-License-Identifier: Apache-2.0
// Whole files for tests.
#include "tests/support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// Reads and writes whole files for tests, turning a failed open into a marker text on reading and
// into a failed assertion on writing.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    // A fatal assertion leaves just this function; the calling test records the failure and goes
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(fileName);
    ASSERT_EQ(bytes.size(), file.write(bytes));
}
