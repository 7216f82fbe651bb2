// SPDX-License-Identifier: Apache-2.0
// A fixture for tests that run a real program in a temporary directory tree:
// the program's path comes from an environment variable that CTest sets, and
// the test writes and reads files by their path relative to the tree.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

struct RunResult {
    int status = -1; // -1 when the program did not finish or did not exit normally
    // Strings, so that a failure prints readable text.
    std::string errorText;
    std::string outputText;
};

class ProgramTreeTest : public ::testing::Test {
protected:
    // programVariable names the environment variable holding the program's path.
    explicit ProgramTreeTest(const char *programVariable);

    // Fails the test when the tree cannot be made or the variable is not set.
    void SetUp() override;

    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

    // Writes the file, making the directories on the way.
    void writeFile(const QString &relative, const QByteArray &content);

    // The file's bytes, or "<missing>" when it cannot be read.
    QByteArray readFile(const QString &relative) const;

    // Runs the program with the tree as its working directory.
    RunResult run(const QStringList &arguments) const;

    QTemporaryDir m_directory;
    // The tree's path with symbolic links resolved, as the program sees it.
    QString m_root;
    QString m_program;

private:
    const char *m_programVariable;
};
