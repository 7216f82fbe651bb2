// SPDX-License-Identifier: Apache-2.0
// A translator's save that lands in the last instant of phrasegrab's update,
// after the last check and before the rename: strace holds the rename back
// for seconds, and the edit is made while it waits. The edit must survive
// (the update names the file and ends with status 1), whether the editor
// replaces the file (a new inode) or writes it in place.
#include "tests/support/file_contents.h"
#include "tests/support/program_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

bool straceWorks()
{
    return QProcess::execute("strace", { "-o", "/dev/null", "true" }) == 0;
}

TEST(LastInstantEdit, TranslatorsEditDuringTheRenameIsKept)
{
    if (!straceWorks())
        GTEST_SKIP() << "needs strace, allowed to trace";
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString root = QDir(directory.path()).canonicalPath();
    QDir().mkpath(root + "/src");
    writeFile(root + "/src/a.php", "<?php echo tr('A');\n");
    const QString tsName = root + "/de.ts";
    ASSERT_EQ(0,
        runProgram(
            QStringLiteral(PHRASEGRAB_PROGRAM), { "-silent", "src", "-ts", tsName }, root, nullptr)
            .status);
    const QByteArray read = readFile(tsName);
    QByteArray edited = read;
    edited.replace("<translation type=\"unfinished\"></translation>",
        "<translation>vom Übersetzer</translation>");
    ASSERT_NE(read, edited);
    writeFile(root + "/src/b.php", "<?php echo tr('B');\n");

    for (const bool newInode : { true, false }) {
        writeFile(tsName, read);
        QProcess update;
        update.setWorkingDirectory(root);
        update.start("strace",
            { "-f", "-o", "/dev/null", "-e", "inject=rename,renameat2:delay_enter=3000000:when=1",
                QStringLiteral(PHRASEGRAB_PROGRAM), "-silent", "src", "-ts", tsName });
        ASSERT_TRUE(update.waitForStarted());
        // The temporary file is complete just before the update's last check
        // and its rename.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        QString temporary;
        while (temporary.isEmpty() && std::chrono::steady_clock::now() < deadline) {
            for (const QString &entry : QDir(root).entryList(QDir::Files | QDir::Hidden)) {
                if (entry.startsWith(".de.ts.") && QFile(root + '/' + entry).size() > read.size())
                    temporary = entry;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(temporary.isEmpty());
        // Past the last check, well inside the held rename.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (newInode) {
            writeFile(root + "/edited", edited);
            ASSERT_EQ(0,
                ::rename(QFile::encodeName(root + "/edited").constData(),
                    QFile::encodeName(tsName).constData()));
        } else {
            writeFile(tsName, edited);
        }
        ASSERT_TRUE(update.waitForFinished(60000));
        EXPECT_EQ(1, update.exitCode()) << (newInode ? "new inode" : "in place");
        EXPECT_NE(-1,
            update.readAllStandardError().indexOf(
                "Cannot write " + QFile::encodeName(tsName) + ": the file changed on disk"));
        EXPECT_EQ(edited.toStdString(), readFile(tsName).toStdString())
            << (newInode ? "new inode" : "in place");
        EXPECT_EQ(QStringList { "de.ts" }, QDir(root).entryList(QDir::Files | QDir::Hidden));
    }
}

} // namespace
