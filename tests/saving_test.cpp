// SPDX-License-Identifier: Apache-2.0
// The real TS and PHM writers saving through MessageCatalog::save onto real
// failures: a full file system (a small tmpfs mounted by the test when it
// runs as root, a file size limit otherwise), a read-only directory, and
// the process killed at random moments during a large save. Whatever
// happens, the file on disk is the old one byte for byte or the complete
// new one.
#include "catalog/message_catalog.h"
#include "formats/ts/ts_writer.h"
#include "tests/support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

MessageCatalog catalogue(int count, const QString &variant)
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("de"));
    for (int i = 0; i < count; ++i) {
        CatalogMessage message(QStringLiteral("Context %1").arg(i % 50),
            QStringLiteral("Source text number %1 with some words").arg(i), QString(), QString(),
            QStringLiteral("/src/file%1.php").arg(i % 20), i + 1,
            { QStringLiteral("%1 Übersetzung Nummer %2").arg(variant).arg(i) });
        message.setType(MessageState::Finished);
        catalog.append(message);
    }
    return catalog;
}

QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A small file system of its own when the test may mount one; otherwise
// the file size limit stands in for the full disk.
class SmallFileSystem {
public:
    SmallFileSystem(const QString &directory, int kibibytes)
        : m_directory(QFile::encodeName(directory))
    {
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        m_mounted = geteuid() == 0
            && ::mount("tmpfs", m_directory.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_directory.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    qint64 freeBytes() const
    {
        struct statvfs status;
        ::statvfs(m_directory.constData(), &status);
        return qint64(status.f_bavail) * qint64(status.f_frsize);
    }

private:
    QByteArray m_directory;
    bool m_mounted = false;
};

// Lowers the file size limit for one scope, with SIGXFSZ ignored so that
// the limit shows as a failing write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit m_saved;
};

class Saving : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

const char *const formats[] = { "ts11", "ts20", "phm" };

TEST_F(Saving, FullFileSystemKeepsEarlierFile)
{
    const QString mountPoint = path("small");
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    SmallFileSystem fileSystem(mountPoint, 64);
    for (const char *format : formats) {
        const QString name = mountPoint + "/out." + format;
        CatalogIoOptions first;
        ASSERT_TRUE(catalogue(5, "old").save(name, first, format)) << format;
        const QByteArray earlier = readFile(name);

        CatalogIoOptions options;
        bool saved;
        {
            // Without a file system of its own, a size limit fails the write.
            std::unique_ptr<FileSizeLimit> limit;
            if (!fileSystem.mounted())
                limit = std::make_unique<FileSizeLimit>(60 * 1024);
            saved = catalogue(2000, "new").save(name, options, format);
        }
        EXPECT_FALSE(saved) << format;
        EXPECT_EQ(("Cannot write " + name + ": "
                      + (fileSystem.mounted() ? "No space left on device" : "File too large"))
                      .toStdString(),
            options.diagnosticText().toStdString())
            << format;
        EXPECT_EQ(earlier, readFile(name)) << format;
        EXPECT_EQ(QStringList { QStringLiteral("out.") + format }, entries(mountPoint)) << format;
        QFile::remove(name);
    }
}

// The TS writer straight onto a file that fills up: it names the system's
// reason, which only the write after a short one reports.
TEST_F(Saving, TsWriterNamesTheReasonOfAFailedWrite)
{
    const QString mountPoint = path("small");
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    SmallFileSystem fileSystem(mountPoint, 64);
    QFile file(mountPoint + "/direct.ts");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    CatalogIoOptions options;
    bool written;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (!fileSystem.mounted())
            limit = std::make_unique<FileSizeLimit>(60 * 1024);
        written = writeTsFile(catalogue(20000, "new"), file, options, TsVersion::Ts20);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(std::string("Cannot write TS file: ")
            + (fileSystem.mounted() ? "No space left on device" : "File too large"),
        options.diagnosticText().toStdString());
}

// A PHM file far smaller than the disk, with a few KiB left: the write that
// does not fit is found out, not reported as success.
TEST_F(Saving, SmallPhmFileOnNearlyFullDisk)
{
    const QString mountPoint = path("small");
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    SmallFileSystem fileSystem(mountPoint, 256);
    if (!fileSystem.mounted())
        GTEST_SKIP() << "needs a tmpfs of its own (root)";
    {
        QFile filler(mountPoint + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(fileSystem.freeBytes() - qint64(8) * 1024, 'x'));
    }
    ASSERT_EQ(qint64(8) * 1024, fileSystem.freeBytes());
    const QString name = mountPoint + "/de.phm";
    CatalogIoOptions options;
    const MessageCatalog catalog = catalogue(250, "new");
    EXPECT_FALSE(catalog.save(name, options, "phm"));
    EXPECT_EQ(("Cannot write " + name + ": No space left on device").toStdString(),
        options.diagnosticText().toStdString());
    EXPECT_EQ(QStringList { QStringLiteral("filler") }, entries(mountPoint));
}

// Permission bits do not stop root; scripts/test runs this again as an
// ordinary user. The file in a read-only directory is rewritten in place;
// a write that cannot complete must not leave it cut.
TEST_F(Saving, ReadOnlyDirectoryKeepsEarlierFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    const QString directory = path("locked");
    ASSERT_TRUE(QDir().mkdir(directory));
    for (const char *format : formats) {
        const QString name = directory + "/out." + format;
        ASSERT_TRUE(QFile::setPermissions(
            directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        CatalogIoOptions first;
        ASSERT_TRUE(catalogue(100, "old").save(name, first, format)) << format;
        const QByteArray earlier = readFile(name);
        ASSERT_TRUE(
            QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        CatalogIoOptions failing;
        bool saved;
        {
            FileSizeLimit limit(rlim_t(earlier.size()) + 1024);
            saved = catalogue(2000, "new").save(name, failing, format);
        }
        EXPECT_FALSE(saved) << format;
        EXPECT_EQ(("Cannot write " + name + ": File too large").toStdString(),
            failing.diagnosticText().toStdString())
            << format;
        EXPECT_EQ(earlier, readFile(name)) << format;

        CatalogIoOptions fitting;
        EXPECT_TRUE(catalogue(120, "new").save(name, fitting, format)) << format;
        EXPECT_NE(earlier, readFile(name)) << format;
        EXPECT_EQ(QStringList(), entries(directory).filter(QRegularExpression("^\\."))) << format;
    }
    QFile::setPermissions(
        directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// kill -9 at random moments of a large save, many times over: every time the
// file is one of the two complete versions.
TEST_F(Saving, KilledSaveLeavesOldOrNewFile)
{
    const MessageCatalog versions[2] = { catalogue(8000, "A"), catalogue(8000, "B") };
    QByteArray bytes[2];
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 2; ++i) {
        CatalogIoOptions options;
        ASSERT_TRUE(versions[i].save(path(QStringLiteral("v%1.ts").arg(i)), options, "ts"));
        bytes[i] = readFile(path(QStringLiteral("v%1.ts").arg(i)));
    }
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - started)
        / 2;
    ASSERT_GT(bytes[0].size(), 1000000);

    const QString name = path("de.ts");
    ASSERT_TRUE(QFile::copy(path("v0.ts"), name));
    int current = 0;
    int replaced = 0;
    int kept = 0;
    QRandomGenerator random(20261224);
    for (int round = 0; round < 50; ++round) {
        const int next = 1 - current;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CatalogIoOptions options;
            _exit(versions[next].save(name, options, "ts") ? 0 : 1);
        }
        // The bytes reach the disk at the end of a save, after the document
        // is built: the kills fall from a third of a save's time to well past
        // it (the child also forks and compares with the file on disk), so
        // that they meet the writing and some saves finish.
        const qint64 save = qint64(saveTime.count());
        std::this_thread::sleep_for(
            std::chrono::microseconds(save / 3 + random.bounded(save * 2 + 1)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray onDisk = readFile(name);
        ASSERT_TRUE(onDisk == bytes[0] || onDisk == bytes[1])
            << "round " << round << ": " << onDisk.size() << " bytes";
        if (WIFEXITED(status)) {
            ASSERT_EQ(bytes[next], onDisk) << "round " << round;
        }
        if (onDisk == bytes[next]) {
            current = next;
            ++replaced;
        } else {
            ++kept;
        }
        // A killed save may leave its temporary file; nothing else.
        for (const QString &entry : entries(m_dir.path())) {
            if (entry.startsWith(QLatin1String(".de.ts.")))
                QFile::remove(path(entry));
        }
    }
    EXPECT_EQ((QStringList { "de.ts", "v0.ts", "v1.ts" }), entries(m_dir.path()));
    // Both outcomes were met, so the kills did land during saves.
    EXPECT_GT(kept, 0);
    EXPECT_GT(replaced, 0);
}

} // namespace
