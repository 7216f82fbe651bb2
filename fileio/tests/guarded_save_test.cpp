// SPDX-License-Identifier: Apache-2.0
// The guarded save's refusals and its two steps, on the file system itself:
// symbolic links planted in a shared directory, FIFOs in the place of a file,
// and a PreparedSave that touches nothing before its commit.
#include "fileio/guarded_save.h"
#include "fileio/input_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class GuardedSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path()).canonicalPath();
    }
    QString path(const QString &name) const { return m_root + '/' + name; }
    QTemporaryDir m_dir;
    QString m_root;
};

// A link in a sticky world-writable directory (as /tmp) is followed only
// when it belongs to the user or to the directory's owner, as the kernel's
// protected_symlinks rule has it; anywhere else links are followed.
TEST_F(GuardedSave, PlantedLinkInSharedDirectoryIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    const struct passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody to own the planted link";
    const uid_t other = nobody->pw_uid;
    const uid_t self = ::geteuid();

    struct Row {
        const char *name;
        mode_t directoryMode;
        uid_t directoryOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Row rows[] = {
        { "planted in a shared directory", 01777, self, other, false },
        { "own link in a shared directory", 01777, self, self, true },
        { "link of the directory's owner", 01777, other, other, true },
        { "not sticky", 0777, self, other, true },
        { "sticky, not world-writable", 01775, self, other, true },
    };
    const QString secret = path("secret");
    ASSERT_TRUE(QDir().mkdir(secret));
    for (const Row &row : rows) {
        const QString shared = path(QString::fromLatin1(row.name).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkdir(shared));
        const QString target = secret + "/target";
        writeFile(target, "precious\n");
        const QString link = shared + "/evil.phm";
        ASSERT_EQ(0,
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()));
        ASSERT_EQ(0, ::lchown(QFile::encodeName(link).constData(), row.linkOwner, gid_t(-1)));
        ASSERT_EQ(0, ::chown(QFile::encodeName(shared).constData(), row.directoryOwner, gid_t(-1)));
        ASSERT_EQ(0, ::chmod(QFile::encodeName(shared).constData(), row.directoryMode));

        QString diagnostic;
        const SaveOutcome outcome = saveFileContents(link, "new\n", SaveRequest(), &diagnostic);
        if (row.followed) {
            EXPECT_EQ(int(SaveOutcome::Written), int(outcome))
                << row.name << ": " << qPrintable(diagnostic);
            EXPECT_EQ("new\n", readFile(target)) << row.name;
        } else {
            EXPECT_EQ(int(SaveOutcome::Failed), int(outcome)) << row.name;
            EXPECT_EQ("Cannot create " + link + ": the symbolic link " + link
                    + " is not followed: it lies in a world-writable sticky directory and "
                      "belongs neither to this user nor to the directory's owner",
                diagnostic)
                << row.name;
            EXPECT_EQ("precious\n", readFile(target)) << row.name;
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << row.name;
        EXPECT_EQ(QStringList { "target" }, entries(secret)) << row.name;
        ::chmod(QFile::encodeName(shared).constData(), 0755);
    }
}

// A FIFO in the place of an input or an output is refused at once: opening
// it as a file would wait for a writer or a reader for ever.
TEST_F(GuardedSave, FifoIsRefusedWithoutBlocking)
{
    const QString fifo = path("de.phm");
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0644));
    // A regression hangs; the alarm turns that into a failure.
    ::alarm(30);
    QString diagnostic;
    EXPECT_EQ(
        int(SaveOutcome::Failed), int(saveFileContents(fifo, "x", SaveRequest(), &diagnostic)));
    EXPECT_EQ("Cannot create " + fifo + ": Not a regular file", diagnostic);
    QString error;
    EXPECT_EQ(-1, openInputFile(fifo, &error));
    EXPECT_EQ("Not a regular file", error);
    ::alarm(0);
    EXPECT_EQ(QStringList { "de.phm" }, entries(m_root));
}

// Two files prepared: nothing replaced until each commit, a discarded one
// left as it was, no temporary file left behind either way.
TEST_F(GuardedSave, PreparedSaveReplacesOnlyAtCommit)
{
    writeFile(path("de.phm"), "old phm\n");
    writeFile(path("de.phm.php"), "old php\n");
    {
        PreparedSave phm;
        PreparedSave php;
        QString diagnostic;
        ASSERT_TRUE(phm.prepare(path("de.phm"), "new phm\n", SaveRequest(), &diagnostic))
            << qPrintable(diagnostic);
        ASSERT_TRUE(php.prepare(path("de.phm.php"), "new php\n", SaveRequest(), &diagnostic))
            << qPrintable(diagnostic);
        EXPECT_EQ("old phm\n", readFile(path("de.phm")));
        EXPECT_EQ("old php\n", readFile(path("de.phm.php")));
        EXPECT_EQ(4, entries(m_root).size()); // the two temporary files beside
        EXPECT_EQ(int(SaveOutcome::Written), int(phm.commit(&diagnostic)))
            << qPrintable(diagnostic);
        EXPECT_FALSE(phm.isPrepared());
        EXPECT_EQ("new phm\n", readFile(path("de.phm")));
        php.discard();
        EXPECT_EQ("old php\n", readFile(path("de.phm.php")));

        // A prepared save that goes out of scope is discarded.
        PreparedSave dropped;
        ASSERT_TRUE(dropped.prepare(path("de.phm.php"), "newer\n", SaveRequest(), &diagnostic));
    }
    EXPECT_EQ("old php\n", readFile(path("de.phm.php")));
    EXPECT_EQ((QStringList { "de.phm", "de.phm.php" }), entries(m_root));
}

// The file replaced by another (a translator's editor saving) after the save
// was prepared: the commit leaves the editor's file. An expected missing
// file that appeared meanwhile is not replaced either.
TEST_F(GuardedSave, CommitKeepsFileChangedAfterPrepare)
{
    const QString name = path("de.ts");
    writeFile(name, "read\n");
    SaveRequest request;
    request.expectedIdentity = fileIdentity(name);
    const QString missing = path("new.ts");
    SaveRequest missingRequest;
    missingRequest.expectedIdentity = fileIdentity(missing);

    PreparedSave save;
    PreparedSave create;
    QString diagnostic;
    ASSERT_TRUE(save.prepare(name, "merged\n", request, &diagnostic)) << qPrintable(diagnostic);
    ASSERT_TRUE(create.prepare(missing, "merged\n", missingRequest, &diagnostic))
        << qPrintable(diagnostic);
    writeFile(path("edited"), "edited\n");
    ASSERT_EQ(0,
        ::rename(
            QFile::encodeName(path("edited")).constData(), QFile::encodeName(name).constData()));
    writeFile(missing, "by hand\n");

    for (auto &[prepared, fileName, kept] : { std::tuple(&save, name, QByteArray("edited\n")),
             std::tuple(&create, missing, QByteArray("by hand\n")) }) {
        EXPECT_EQ(int(SaveOutcome::Failed), int(prepared->commit(&diagnostic)));
        EXPECT_EQ("Cannot write " + fileName
                + ": the file changed on disk after it was read; it was left as it is",
            diagnostic);
        EXPECT_EQ(kept, readFile(fileName));
    }
    EXPECT_EQ((QStringList { "de.ts", "new.ts" }), entries(m_root));

    // Unchanged since it was read: replaced, through the exchange.
    request.expectedIdentity = fileIdentity(name);
    EXPECT_EQ(
        int(SaveOutcome::Written), int(saveFileContents(name, "merged\n", request, &diagnostic)))
        << qPrintable(diagnostic);
    EXPECT_EQ("merged\n", readFile(name));
    EXPECT_EQ((QStringList { "de.ts", "new.ts" }), entries(m_root));
}

} // namespace
