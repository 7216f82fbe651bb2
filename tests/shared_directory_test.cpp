// SPDX-License-Identifier: Apache-2.0
// phrasegrab and phrasebake against what another local user can plant: a
// symbolic link in a shared sticky directory such as /tmp that leads to a
// file the attacker cannot write, and a FIFO in the place of a TS, PHM or
// compiled file. The save is refused with a message naming the link and
// status 1, the file behind the link is untouched, and a FIFO never blocks.
#include "tests/support/file_contents.h"
#include "tests/support/program_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SharedDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path()).canonicalPath();
        QDir().mkpath(path("src"));
        writeFile(path("src/a.php"), "<?php echo tr('A');\n");
        ASSERT_EQ(0, grab({ "-silent", "src", "-ts", "de.ts" }).status);
    }
    QString path(const QString &name) const { return m_root + '/' + name; }
    ProgramRun grab(const QStringList &arguments) const
    {
        return runProgram(QStringLiteral(PHRASEGRAB_PROGRAM), arguments, m_root, nullptr);
    }
    ProgramRun bake(const QStringList &arguments) const
    {
        return runProgram(QStringLiteral(PHRASEBAKE_PROGRAM), arguments, m_root, nullptr);
    }
    QTemporaryDir m_dir;
    QString m_root;
};

// Another user's link in a sticky world-writable directory leads to a file
// only root can reach: each of the three outputs is refused.
TEST_F(SharedDirectory, PlantedLinkIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link of another user needs root";
    Account nobody;
    if (!nobodyAccount(&nobody))
        GTEST_SKIP() << "no user nobody to plant the link";
    QDir().mkpath(path("secret"));
    QDir().mkpath(path("tmp"));
    ::chmod(QFile::encodeName(path("secret")).constData(), 0700);
    ::chmod(QFile::encodeName(path("tmp")).constData(), 01777);
    const QString target = path("secret/file");
    writeFile(target, "precious\n");

    struct Row {
        const char *link;
        QStringList (*arguments)(const QString &link);
        bool grab;
    };
    const Row rows[] = {
        { "tmp/evil.phm",
            [](const QString &link) {
                return QStringList { "-silent", "de.ts", "-phm", link };
            },
            false },
        { "tmp/evil.ts",
            [](const QString &link) {
                return QStringList { "-silent", "src", "-ts", link };
            },
            true },
        { "tmp/x.phm.php",
            [](const QString &link) {
                return QStringList { "-silent", "-phparray", "de.ts", "-phm",
                    QString(link).chopped(4) };
            },
            false },
    };
    for (const Row &row : rows) {
        const QString link = path(row.link);
        const QByteArray linkName = QFile::encodeName(link);
        ASSERT_EQ(0, ::symlink(QFile::encodeName(target).constData(), linkName.constData()));
        ASSERT_EQ(0, ::lchown(linkName.constData(), nobody.uid, nobody.gid));
        const ProgramRun run = row.grab ? grab(row.arguments(link)) : bake(row.arguments(link));
        EXPECT_EQ(1, run.status) << row.link << ": " << run.errorText;
        EXPECT_NE(std::string::npos,
            run.errorText.find(("the symbolic link " + link + " is not followed").toStdString()))
            << row.link << ": " << run.errorText;
        EXPECT_EQ("precious\n", readFile(target)) << row.link;
        EXPECT_EQ(
            QStringList { "file" }, QDir(path("secret")).entryList(QDir::Files | QDir::Hidden))
            << row.link;
    }
}

// A FIFO as TS input, as PHM output and as compiled file: a message and
// status 1 at once (the run is killed after a minute if it blocks).
TEST_F(SharedDirectory, FifoIsRefused)
{
    struct Row {
        const char *fifo;
        bool grab;
        QStringList arguments;
        const char *message;
    };
    const Row rows[] = {
        { "x.ts", true, { "-silent", "src", "-ts", "x.ts" }, "x.ts: Not a regular file" },
        { "de.phm", false, { "-silent", "de.ts" }, "Cannot create de.phm: Not a regular file" },
        { "de.phm.php", false, { "-silent", "-phparray", "de.ts" },
            "Cannot create de.phm.php: Not a regular file" },
        { "in.ts", false, { "-silent", "in.ts" }, "in.ts: Not a regular file" },
    };
    for (const Row &row : rows) {
        const QString fifo = path(row.fifo);
        ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0644));
        const ProgramRun run = row.grab ? grab(row.arguments) : bake(row.arguments);
        EXPECT_EQ(1, run.status) << row.fifo << ": " << run.errorText;
        EXPECT_NE(std::string::npos, run.errorText.find(row.message))
            << row.fifo << ": " << run.errorText;
        QFile::remove(fifo);
    }
}

} // namespace
