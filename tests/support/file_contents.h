// SPDX-License-Identifier: Apache-2.0
// Whole files read and written by tests that look at what a program or a
// save left on disk.
#pragma once

#include <QByteArray>
#include <QString>

// The file's bytes, or "<unreadable>" when it cannot be read.
QByteArray readFile(const QString &fileName);

// Writes the bytes, making the directories on the way; a failure fails the
// running test.
void writeFile(const QString &fileName, const QByteArray &bytes);
