// SPDX-License-Identifier: Apache-2.0
// Runs the program under test in a temporary tree (see program_tree.h).
#include "tests/support/program_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

// Runs a program inside a temporary tree and collects its exit code and both output streams. The
// constructor just keeps the variable's name; SetUp finds the root and the program, and the file
// helpers and run depend on both, so a derived fixture with its own SetUp has to call this one
// first. Calls of run share nothing but the files in the tree.
ProgramTreeTest::ProgramTreeTest(const char *programVariable)
    : m_programVariable(programVariable)
{
}

void ProgramTreeTest::SetUp()
{
    ASSERT_TRUE(m_directory.isValid());
    // canonicalPath is empty for a directory that does not exist, hence the validity check before
    // it.
    m_root = QDir(m_directory.path()).canonicalPath();
    m_program = QString::fromLocal8Bit(qgetenv(m_programVariable));
    ASSERT_FALSE(m_program.isEmpty()) << m_programVariable << " names the program under test";
}

void ProgramTreeTest::writeFile(const QString &relative, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(relative);
    file.write(content);
}

QByteArray ProgramTreeTest::readFile(const QString &relative) const
{
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

RunResult ProgramTreeTest::run(const QStringList &arguments) const
{
    QProcess process;
    process.setWorkingDirectory(m_root);
    process.start(m_program, arguments);
    RunResult result;
    // A program that cannot be started ends up here too, as does one still running after 60
    // seconds. The result then keeps status -1 and empty texts, and the destructor of process
    // kills what still runs.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.errorText = process.readAllStandardError().toStdString();
    result.outputText = process.readAllStandardOutput().toStdString();
    return result;
}
