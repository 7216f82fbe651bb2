// SPDX-License-Identifier: Apache-2.0
// phrasegrab and phrasebake saving onto real file systems as an ordinary
// user: an ext4 image mounted through a loop device and a tmpfs, each with a
// read-only directory holding writable files (the in-place rewrite), filled
// to the last block and with room again, and under a file size limit with
// the default SIGXFSZ action. Whatever happens, each file is the old one
// byte for byte or the whole new one (as the same run makes it in a writable
// directory), and the status and message say what happened.
//
// Mounting needs root; elsewhere the tests skip themselves with a message.
// The programs run as "nobody" from a copy that user can reach.
#include "tests/support/file_contents.h"
#include "tests/support/program_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Byte for byte the expected file; a failure names sizes, not dumps.
::testing::AssertionResult holdsBytes(const QString &fileName, const QByteArray &expected)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << qPrintable(fileName) << " cannot be read";
    const QByteArray actual = file.readAll();
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << qPrintable(fileName) << " holds " << actual.size() << " other bytes than the "
        << expected.size() << " expected (" << actual.count('\0') << " NUL bytes)";
}

QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

qint64 freeBlocks(const QString &directory)
{
    ::sync();
    struct statvfs status;
    return ::statvfs(QFile::encodeName(directory).constData(), &status) == 0
        ? qint64(status.f_bfree)
        : -1;
}

// Takes every free block of the file system with one file (root may use
// the blocks reserved for it, so the file is written as root).
void fill(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(qsizetype(64) * 1024, 'f');
    for (qint64 size = block.size(); size >= 512; size /= 2) {
        while (::write(fd, block.constData(), size_t(size)) == ssize_t(size)) { }
    }
    ::fsync(fd);
    ::close(fd);
}

// The file systems, each mounted for one test on a directory of its own.
enum class FileSystemKind { Ext4Image, Tmpfs };

void PrintTo(FileSystemKind kind, std::ostream *stream)
{
    *stream << (kind == FileSystemKind::Ext4Image ? "ext4 image" : "tmpfs");
}

class MountedFileSystem {
public:
    MountedFileSystem(FileSystemKind kind, const QString &workDirectory)
        : m_mountPoint(workDirectory + "/mnt")
    {
        QDir().mkpath(m_mountPoint);
        const QByteArray point = QFile::encodeName(m_mountPoint);
        if (kind == FileSystemKind::Tmpfs) {
            m_mounted = ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=1m,mode=755") == 0;
            if (!m_mounted)
                m_whyNot = "cannot mount a tmpfs";
            return;
        }
        const QString image = workDirectory + "/ext4.img";
        QFile imageFile(image);
        if (!imageFile.open(QIODevice::WriteOnly) || !imageFile.resize(qint64(4) << 20)) {
            m_whyNot = "cannot make the image file";
            return;
        }
        imageFile.close();
        // No blocks reserved for root, so that "full" means full for everyone.
        if (QProcess::execute("mkfs.ext4", { "-q", "-F", "-m", "0", image }) != 0) {
            m_whyNot = "mkfs.ext4 (e2fsprogs) failed or is missing";
            return;
        }
        m_mounted = QProcess::execute("mount", { "-o", "loop", image, m_mountPoint }) == 0;
        if (!m_mounted)
            m_whyNot = "cannot mount an ext4 image through a loop device";
        else
            ::chmod(point.constData(), 0755);
    }
    ~MountedFileSystem()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_mountPoint).constData(), 0) != 0)
            QProcess::execute("umount", { "-l", m_mountPoint });
    }
    bool mounted() const { return m_mounted; }
    const char *whyNot() const { return m_whyNot; }
    QString path(const QString &relative) const { return m_mountPoint + '/' + relative; }

private:
    QString m_mountPoint;
    bool m_mounted = false;
    const char *m_whyNot = "";
};

class RealFileSystems : public ::testing::TestWithParam<FileSystemKind> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a file system of its own needs root";
        if (!nobodyAccount(&m_nobody))
            GTEST_SKIP() << "no user nobody to run the programs as";
        ASSERT_TRUE(m_work.isValid());
        // The user must reach the programs and the mount point.
        ::chmod(QFile::encodeName(m_work.path()).constData(), 0755);
        for (const auto &[program, name] : { std::pair(PHRASEGRAB_PROGRAM, "phrasegrab"),
                 std::pair(PHRASEBAKE_PROGRAM, "phrasebake") }) {
            const QString copy = m_work.filePath(name);
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(program), copy)) << program;
            ::chmod(QFile::encodeName(copy).constData(), 0755);
        }
        m_fileSystem = std::make_unique<MountedFileSystem>(GetParam(), m_work.path());
        if (!m_fileSystem->mounted())
            GTEST_SKIP() << m_fileSystem->whyNot();
    }
    void TearDown() override
    {
        if (m_fileSystem && m_fileSystem->mounted())
            ::chmod(QFile::encodeName(path("ro")).constData(), 0755);
        m_fileSystem.reset();
    }

    QString path(const QString &relative) const { return m_fileSystem->path(relative); }
    ProgramRun grab(
        const QStringList &arguments, bool asNobody = true, rlim_t limit = RLIM_INFINITY)
    {
        return runProgram(m_work.filePath("phrasegrab"), arguments, path(""),
            asNobody ? &m_nobody : nullptr, limit);
    }
    ProgramRun bake(
        const QStringList &arguments, bool asNobody = true, rlim_t limit = RLIM_INFINITY)
    {
        return runProgram(m_work.filePath("phrasebake"), arguments, path(""),
            asNobody ? &m_nobody : nullptr, limit);
    }

    QTemporaryDir m_work;
    std::unique_ptr<MountedFileSystem> m_fileSystem;
    Account m_nobody;
};

// The source trees: "small" with one message, "large" with many more, so
// that the TS and PHM files grow and shrink by several blocks.
void writeSources(const MountedFileSystem &fileSystem)
{
    for (const char *directory : { "ref", "rw" })
        QDir().mkpath(fileSystem.path(directory));
    writeFile(fileSystem.path("small/a.php"), "<?php echo tr('A');\n");
    writeFile(fileSystem.path("large/a.php"), "<?php echo tr('A');\n");
    for (int i = 0; i < 60; ++i) {
        writeFile(fileSystem.path(QStringLiteral("large/f%1.php").arg(i)),
            QStringLiteral("<?php echo tr('Message number %1, long enough to take room');\n")
                .arg(i)
                .toUtf8());
    }
}

// The TS file with every message translated, so that PHM files hold them.
QByteArray translated(QByteArray ts)
{
    return ts.replace("<translation type=\"unfinished\"></translation>",
        "<translation>Eine \u00dcbersetzung</translation>");
}

// phrasegrab and phrasebake rewrite their files in place in a read-only
// directory, on a full disk (refused, old bytes, no block kept), under a
// file size limit (refused, old bytes) and with room (whole new file), as
// it grows, as it shrinks and when nothing changes.
TEST_P(RealFileSystems, InPlaceRewriteIsOldOrWholeNew)
{
    writeSources(*m_fileSystem);
    // The references: the same runs as root in a writable directory beside.
    ASSERT_EQ(0, grab({ "-silent", "small", "-ts", "ref/de.ts" }, false).status);
    const QByteArray first = readFile(path("ref/de.ts"));
    ASSERT_EQ(0, grab({ "-silent", "large", "-ts", "ref/de.ts" }, false).status);
    const QByteArray grown = readFile(path("ref/de.ts"));
    ASSERT_EQ(0, grab({ "-silent", "-no-obsolete", "small", "-ts", "ref/de.ts" }, false).status);
    const QByteArray shrunk = readFile(path("ref/de.ts"));
    ASSERT_NE(first, grown);
    ASSERT_NE(grown, shrunk);
    writeFile(path("ref/small.ts"), translated(first));
    writeFile(path("ref/large.ts"), translated(grown));
    ASSERT_EQ(0, bake({ "-silent", "ref/small.ts", "-phm", "ref/small.phm" }, false).status);
    ASSERT_EQ(0, bake({ "-silent", "ref/large.ts", "-phm", "ref/large.phm" }, false).status);
    const QByteArray smallPhm = readFile(path("ref/small.phm"));
    const QByteArray largePhm = readFile(path("ref/large.phm"));
    ASSERT_GT(largePhm.size(), smallPhm.size() + 2048);

    // The read-only directory with writable files.
    writeFile(path("ro/de.ts"), first);
    writeFile(path("ro/de.phm"), smallPhm);
    ::chmod(QFile::encodeName(path("ro/de.ts")).constData(), 0666);
    ::chmod(QFile::encodeName(path("ro/de.phm")).constData(), 0666);
    ::chmod(QFile::encodeName(path("ro")).constData(), 0555);
    const QStringList files { "de.phm", "de.ts" };
    const QString tsName = path("ro/de.ts");
    const QString phmName = path("ro/de.phm");

    // Full to the last block: both refused, nothing grows, no block kept.
    fill(path("filler"));
    const qint64 freeBefore = freeBlocks(path(""));
    ProgramRun run = grab({ "-silent", "large", "-ts", tsName });
    EXPECT_EQ(1, run.status) << run.errorText;
    EXPECT_NE(std::string::npos, run.errorText.find("No space left on device")) << run.errorText;
    EXPECT_TRUE(holdsBytes(tsName, first));
    run = bake({ "-silent", "ref/large.ts", "-phm", phmName });
    EXPECT_EQ(1, run.status) << run.errorText;
    EXPECT_NE(std::string::npos,
        run.errorText.find("Cannot write " + phmName.toStdString() + ": No space left on device"))
        << run.errorText;
    EXPECT_TRUE(holdsBytes(phmName, smallPhm));
    EXPECT_EQ(freeBefore, freeBlocks(path("")));
    EXPECT_EQ(files, entries(path("ro")));
    ASSERT_TRUE(QFile::remove(path("filler")));

    // A file size limit below the new size, with SIGXFSZ at its default.
    run = grab({ "-silent", "large", "-ts", tsName }, true, rlim_t(first.size() + 100));
    EXPECT_EQ(1, run.status) << run.errorText << " signal " << run.signal;
    EXPECT_EQ("Cannot write " + tsName.toStdString() + ": File too large\n", run.errorText);
    EXPECT_TRUE(holdsBytes(tsName, first));
    run = bake({ "-silent", "ref/large.ts", "-phm", phmName }, true, rlim_t(smallPhm.size() + 1));
    EXPECT_EQ(1, run.status) << run.errorText << " signal " << run.signal;
    EXPECT_NE(std::string::npos,
        run.errorText.find("Cannot write " + phmName.toStdString() + ": File too large"))
        << run.errorText;
    EXPECT_TRUE(holdsBytes(phmName, smallPhm));
    EXPECT_EQ(files, entries(path("ro")));

    // With room: the whole new file, growing, then shrinking, then as it is.
    run = grab({ "-silent", "large", "-ts", tsName });
    EXPECT_EQ(0, run.status) << run.errorText;
    EXPECT_TRUE(holdsBytes(tsName, grown));
    run = bake({ "-silent", "ref/large.ts", "-phm", phmName });
    EXPECT_EQ(0, run.status) << run.errorText;
    EXPECT_TRUE(holdsBytes(phmName, largePhm));
    run = grab({ "-silent", "-no-obsolete", "small", "-ts", tsName });
    EXPECT_EQ(0, run.status) << run.errorText;
    EXPECT_TRUE(holdsBytes(tsName, shrunk));
    run = bake({ "-silent", "ref/small.ts", "-phm", phmName });
    EXPECT_EQ(0, run.status) << run.errorText;
    EXPECT_TRUE(holdsBytes(phmName, smallPhm));
    const QDateTime modified = QFileInfo(tsName).lastModified();
    run = grab({ "-silent", "-no-obsolete", "small", "-ts", tsName });
    EXPECT_EQ(0, run.status) << run.errorText;
    EXPECT_TRUE(holdsBytes(tsName, shrunk));
    EXPECT_EQ(modified, QFileInfo(tsName).lastModified());
    EXPECT_EQ(files, entries(path("ro")));
}

// The replacing save (writable directory) under a file size limit with the
// default SIGXFSZ action: a message and status 1 instead of the signal, the
// old file, and no temporary file left.
TEST_P(RealFileSystems, FileSizeLimitIsAMessage)
{
    writeSources(*m_fileSystem);
    ASSERT_EQ(0, grab({ "-silent", "small", "-ts", "rw/de.ts" }, false).status);
    const QByteArray first = readFile(path("rw/de.ts"));
    ASSERT_EQ(0, bake({ "-silent", "-phparray", "rw/de.ts" }, false).status);
    const QByteArray phm = readFile(path("rw/de.phm"));
    const QByteArray php = readFile(path("rw/de.phm.php"));
    for (const char *name : { "rw", "rw/de.ts", "rw/de.phm", "rw/de.phm.php" })
        ::chown(QFile::encodeName(path(name)).constData(), m_nobody.uid, m_nobody.gid);

    const QString tsName = path("rw/de.ts");
    ProgramRun run = grab({ "-silent", "large", "-ts", tsName }, true, rlim_t(first.size() + 100));
    EXPECT_EQ(1, run.status) << run.errorText << " signal " << run.signal;
    EXPECT_EQ("Cannot write " + tsName.toStdString() + ": File too large\n", run.errorText);
    EXPECT_TRUE(holdsBytes(tsName, first));

    ASSERT_EQ(0, grab({ "-silent", "large", "-ts", "ref/de.ts" }, false).status);
    writeFile(path("ref/de.ts"), translated(readFile(path("ref/de.ts"))));
    run = bake({ "-silent", "-phparray", "ref/de.ts", "-phm", "rw/de.phm" }, true,
        rlim_t(php.size() + 10));
    EXPECT_EQ(1, run.status) << run.errorText << " signal " << run.signal;
    EXPECT_NE(std::string::npos, run.errorText.find(": File too large")) << run.errorText;
    EXPECT_TRUE(holdsBytes(path("rw/de.phm"), phm));
    EXPECT_TRUE(holdsBytes(path("rw/de.phm.php"), php));
    EXPECT_EQ((QStringList { "de.phm", "de.phm.php", "de.ts" }), entries(path("rw")));
}

std::string fileSystemName(const ::testing::TestParamInfo<FileSystemKind> &parameter)
{
    return parameter.param == FileSystemKind::Ext4Image ? "Ext4Image" : "Tmpfs";
}

INSTANTIATE_TEST_SUITE_P(, RealFileSystems,
    ::testing::Values(FileSystemKind::Ext4Image, FileSystemKind::Tmpfs), fileSystemName);

} // namespace
