// SPDX-License-Identifier: Apache-2.0
// Tests of MessageCatalog::load and MessageCatalog::save: diagnostics, the
// standard streams, and that saving never damages an existing file. The real
// formats are not linked here; small test formats stand in for them.
#include "catalog/catalog_file_save.h"
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"
#include "fileio/bounded_read.h"
#include "fileio/write_all.h"
#include "tests/support/catalog_dump.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/file_contents.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// "tline": one message per line, the line being the source text.
bool loadLines(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &)
{
    // Splitting 'a\nb\r\n' gives 'a', 'b\r' and an empty last piece. The empty piece is dropped
    // below, while the carriage return stays in the text.
    const QList<QByteArray> lines = device.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            catalog.append(CatalogMessage(QString(), QString::fromUtf8(line), QString(), QString(),
                QString(), -1, QStringList()));
    }
    return true;
}

// Ignores the results of the writes and reports success regardless, so the tests with a failing
// target show whether save() notices the error by itself.
bool saveLines(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &)
{
    for (const CatalogMessage &message : catalog.messages())
        device.write(message.sourceText().toUtf8() + '\n');
    return true;
}

// "tnotice": writes everything, then reports a problem, like the TS writer
// when it had to cut plural forms.
bool saveWithNotice(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    saveLines(catalog, device, options);
    options.addDiagnostic(QStringLiteral("notice"));
    return false;
}

// "tbig": one megabyte, enough to pass any buffer.
bool saveBig(const MessageCatalog &, QIODevice &device, CatalogIoOptions &)
{
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 256; ++i)
        device.write(block);
    return true;
}

// Called from every SetUp. The static initializer runs its lambda once per process, so each format
// is registered a single time however many tests run.
void registerTestFormats()
{
    static const bool registered = [] {
        auto add = [](const char *name, CatalogLoader loader, CatalogSaver saver) {
            FormatHandler handler;
            handler.extension = QLatin1String(name);
            handler.description = QLatin1String(name);
            handler.loader = loader;
            handler.saver = saver;
            addFormatHandler(handler);
        };
        // The null loader or saver in some rows is what provokes the 'No loader' and 'Cannot save'
        // messages.
        add("tline", loadLines, saveLines);
        add("tnoload", nullptr, saveLines);
        add("tnosave", loadLines, nullptr);
        add("tnotice", loadLines, saveWithNotice);
        add("tbig", nullptr, saveBig);
        return true;
    }();
    (void)registered;
}

// A modification time far in the past, so that a rewrite would show.
void setOldTime(const QString &fileName)
{
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    // A failed ASSERT in a helper returns from the helper only; the calling test is marked as
    // failed but goes on.
    ASSERT_EQ(0, utimensat(AT_FDCWD, fileName.toLocal8Bit().constData(), times, 0));
}

// saveLines turns this catalog into 'first\nsecond\n', the content the save tests compare with.
MessageCatalog twoMessages()
{
    MessageCatalog catalog;
    catalog.append(CatalogMessage("", "first", "", "", "", -1, {}));
    catalog.append(CatalogMessage("", "second", "", "", "", -1, {}));
    return catalog;
}

// Points a standard stream's descriptor at another file for one scope.
class DescriptorRedirect {
public:
    DescriptorRedirect(int fd, const char *path, int flags)
        : m_fd(fd)
    {
        // Text still buffered for the old target must leave before the descriptor changes, or it
        // would end up in the new one.
        std::fflush(stdout);
        // The duplicate keeps the original stream open while fd points elsewhere.
        m_saved = dup(fd);
        const int target = open(path, flags, 0644);
        dup2(target, fd);
        // After dup2 the descriptor fd refers to the file itself, so the extra one is not needed.
        close(target);
    }
    ~DescriptorRedirect()
    {
        // dup2 closes the redirected file and puts the original stream back in one step.
        dup2(m_saved, m_fd);
        close(m_saved);
    }

private:
    int m_fd;
    int m_saved;
};

// Gives each test its own temporary directory, which is removed with the fixture, so files of the
// same name in different tests do not meet.
class CatalogIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestFormats();
        // A fatal failure here makes googletest skip the test body.
        ASSERT_TRUE(m_dir.isValid());
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// Covers both kinds of failure, opening the file and finding a loader, and pins which of them is
// reported when both apply.
TEST_F(CatalogIoTest, LoadErrors)
{
    writeFile(path("x.tnoload"), "a\n");
    writeFile(path("x.xml"), "a\n");
    struct Row {
        QString fileName, format, expected;
    };
    const Row rows[] = {
        { path("missing.tline"), "auto",
            "Cannot open " + path("missing.tline") + ": No such file or directory" },
        // The file is opened before the format is looked at.
        { path("missing.tline"), "nosuch",
            "Cannot open " + path("missing.tline") + ": No such file or directory" },
        { path("x.tnoload"), "auto", "No loader for format tnoload found" },
        { path("x.xml"), "tnoload", "No loader for format tnoload found" },
        { path("x.xml"), "nosuch", "Unknown format nosuch for file " + path("x.xml") },
        // "auto" falls back to "ts", which this program does not register.
        { path("x.xml"), "auto", "Unknown format auto for file " + path("x.xml") },
        { m_dir.path(), "tline", "Cannot open " + m_dir.path() + ": file to open is a directory" },
    };
    // Fresh options for each row keep the messages of earlier rows out of the comparison.
    for (const Row &row : rows) {
        MessageCatalog catalog;
        CatalogIoOptions options;
        EXPECT_FALSE(catalog.load(row.fileName, options, row.format)) << row.fileName.toStdString();
        EXPECT_EQ(row.expected, options.diagnosticText()) << row.fileName.toStdString();
        // The input name is recorded even though the load failed.
        EXPECT_EQ(row.fileName, options.inputFileName);
    }
}

TEST_F(CatalogIoTest, LoadFileAndStdin)
{
    // The upper-case extension has to select the 'tline' handler under 'auto'.
    writeFile(path("x.TLINE"), "a\nb\r\n");
    MessageCatalog catalog;
    CatalogIoOptions options;
    EXPECT_TRUE(catalog.load(path("x.TLINE"), options, "auto"));
    // No line-end translation: the carriage return arrives.
    EXPECT_EQ("|a||unfinished|[]|\n|b\r||unfinished|[]|\n", dumpMessages(catalog));
    EXPECT_EQ("", options.diagnosticText());

    writeFile(path("input"), "from stdin\n");
    // Both '-' and a null name stand for standard input. They have no extension, so the format is
    // named explicitly.
    for (const QString &name : { QString("-"), QString() }) {
        // Opened anew in each pass, so the second load starts at the beginning of the file again.
        DescriptorRedirect redirect(
            STDIN_FILENO, path("input").toLocal8Bit().constData(), O_RDONLY);
        MessageCatalog fromStdin;
        CatalogIoOptions stdinOptions;
        EXPECT_TRUE(fromStdin.load(name, stdinOptions, "tline")) << name.toStdString();
        EXPECT_EQ("|from stdin||unfinished|[]|\n", dumpMessages(fromStdin));
        EXPECT_EQ(name, stdinOptions.inputFileName);
    }
}

TEST_F(CatalogIoTest, SaveFormatErrorsLeaveFileAlone)
{
    struct Row {
        QString name, format, expected;
    };
    // The %1 marks where the full path goes; it is filled in below because the temporary directory
    // is known only at run time.
    const Row rows[] = {
        { "x.tnosave", "auto", "Cannot save tnosave files" },
        { "x.tline", "tnosave", "Cannot save tnosave files" },
        { "x.tline", "nosuch", "Unknown format nosuch for file %1" },
        { "x.xml", "auto", "Unknown format auto for file %1" },
    };
    for (const Row &row : rows) {
        // Written again for each row, since two rows share the name x.tline and each must start
        // from the old content.
        writeFile(path(row.name), "old\n");
        CatalogIoOptions options;
        EXPECT_FALSE(twoMessages().save(path(row.name), options, row.format))
            << row.name.toStdString();
        // Uses replace() because arg() would warn about the rows that have no marker.
        EXPECT_EQ(QString(row.expected).replace("%1", path(row.name)), options.diagnosticText())
            << row.name.toStdString();
        EXPECT_EQ("old\n", readFile(path(row.name))) << row.name.toStdString();
    }
}

TEST_F(CatalogIoTest, SaveWritesAndSetsOutputDir)
{
    CatalogIoOptions options;
    EXPECT_TRUE(twoMessages().save(path("out.tline"), options, "auto"));
    EXPECT_EQ("first\nsecond\n", readFile(path("out.tline")));
    EXPECT_EQ("", options.diagnosticText());
    // The directory of the saved file is left in the options as an absolute path.
    EXPECT_EQ(QDir(m_dir.path()).absolutePath(), options.outputDir.path());

    // A relative name gives the absolute directory too.
    const QString previous = QDir::currentPath();
    // The working directory belongs to the whole process, so it is changed only around the save.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    QDir().mkdir("sub");
    CatalogIoOptions relative;
    EXPECT_TRUE(twoMessages().save("sub/rel.tline", relative, "auto"));
    // Restored before the checks, which use absolute paths from the fixture and do not depend on
    // it.
    QDir::setCurrent(previous);
    EXPECT_EQ(QDir(m_dir.filePath("sub")).absolutePath(), relative.outputDir.path());
    EXPECT_EQ("first\nsecond\n", readFile(path("sub/rel.tline")));
}

// A saver that returns false after writing still gets its output into place: save() passes the
// false on together with the notice, but the old content is gone. Compare
// WriteErrorKeepsExistingFile, where a failed write keeps it.
TEST_F(CatalogIoTest, SaverFalseStillReplaces)
{
    writeFile(path("x.tnotice"), "old\n");
    CatalogIoOptions options;
    EXPECT_FALSE(twoMessages().save(path("x.tnotice"), options, "auto"));
    EXPECT_EQ("notice", options.diagnosticText());
    EXPECT_EQ("first\nsecond\n", readFile(path("x.tnotice")));
}

TEST_F(CatalogIoTest, SaveKeepsPermissions)
{
    const QString name = path("perm.tline");
    writeFile(name, "old\n");
    // Corresponds to mode 0640, which differs from what a newly created file commonly gets, so
    // lost permissions would show.
    const QFileDevice::Permissions permissions
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(name, permissions));
    CatalogIoOptions options;
    EXPECT_TRUE(twoMessages().save(name, options, "auto"));
    EXPECT_EQ("first\nsecond\n", readFile(name));
    // Qt also reports what the current user may do, in the bits 0x0f00. The mask drops these and
    // leaves owner, group and others for the comparison.
    EXPECT_EQ(permissions, QFileInfo(name).permissions() & 0xf0ff);
}

// Renaming a new file over the link's own name would turn the link into an ordinary file and leave
// the target old; the last two checks rule out both.
TEST_F(CatalogIoTest, SaveThroughSymlinkWritesTarget)
{
    writeFile(path("target.tline"), "old\n");
    ASSERT_TRUE(QFile::link(path("target.tline"), path("link.tline")));
    CatalogIoOptions options;
    EXPECT_TRUE(twoMessages().save(path("link.tline"), options, "auto"));
    EXPECT_TRUE(QFileInfo(path("link.tline")).isSymLink());
    EXPECT_EQ("first\nsecond\n", readFile(path("target.tline")));
}

TEST_F(CatalogIoTest, CreateErrors)
{
    // A directory with a registered extension gets past the choice of format, so the failure comes
    // from creating the file.
    ASSERT_TRUE(QDir().mkdir(path("sub.tline")));
    struct Row {
        QString fileName, expected;
    };
    const Row rows[] = {
        { path("nodir/x.tline"), "Cannot create %1: No such file or directory" },
        { path("sub.tline"), "Cannot create %1: Is a directory" },
    };
    for (const Row &row : rows) {
        CatalogIoOptions options;
        EXPECT_FALSE(twoMessages().save(row.fileName, options, "auto"))
            << row.fileName.toStdString();
        EXPECT_EQ(QString(row.expected).arg(row.fileName), options.diagnosticText());
    }
    // The failed save must not have replaced the directory.
    EXPECT_TRUE(QFileInfo(path("sub.tline")).isDir());
}

TEST_F(CatalogIoTest, ClosedStandardStreams)
{
    for (const int fd : { STDIN_FILENO, STDOUT_FILENO }) {
        // Flushed while the descriptor is still open; buffered test output would otherwise be lost
        // or written to a closed stream.
        std::fflush(stdout);
        const int saved = dup(fd);
        close(fd);
        MessageCatalog catalog;
        CatalogIoOptions options;
        // The result is kept and checked only after the descriptor is back, because googletest
        // reports failures on standard output.
        const bool result = fd == STDIN_FILENO ? catalog.load("-", options, "tline")
                                               : twoMessages().save("-", options, "tline");
        dup2(saved, fd);
        close(saved);
        EXPECT_FALSE(result) << fd;
        EXPECT_EQ(fd == STDIN_FILENO ? "Cannot open stdin!? (Bad file descriptor)"
                                     : "Cannot open stdout!? (Bad file descriptor)",
            options.diagnosticText());
    }
}

TEST_F(CatalogIoTest, WriteErrorKeepsExistingFile)
{
    // A file size limit makes writes fail on an ordinary file, also as root.
    const QString name = path("limited.tbig");
    writeFile(name, "old\n");
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with 'File too large' instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Only the soft limit is lowered, so the old value can be set again without privileges.
    // saveBig writes 256 * 4096 = 1048576 bytes, well past these 65536.
    limited.rlim_cur = rlim_t(64) * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    CatalogIoOptions options;
    const bool saved_ok = twoMessages().save(name, options, "auto");
    // Lifted before the checks, since the limit holds for the whole process and the test's own
    // output may go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ("Cannot write " + name + ": File too large", options.diagnosticText());
    // The limit strikes partway through the data, so the old content survives only if the new
    // bytes did not go straight into this file.
    EXPECT_EQ("old\n", readFile(name));
    // Nothing is left behind beside it.
    EXPECT_EQ(
        QStringList { "limited.tbig" }, QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden));
}

TEST_F(CatalogIoTest, DeviceFiles)
{
    CatalogIoOptions options;
    // Each write to /dev/full fails for lack of space. The format is given by name because the
    // device has no extension.
    EXPECT_FALSE(twoMessages().save("/dev/full", options, "tline"));
    EXPECT_EQ("Cannot write /dev/full: No space left on device", options.diagnosticText());
    EXPECT_FALSE(QFileInfo("/dev/full").isFile()); // still the device, not replaced

    CatalogIoOptions nullOptions;
    EXPECT_TRUE(twoMessages().save("/dev/null", nullOptions, "tline"));
    EXPECT_EQ("", nullOptions.diagnosticText());
    // Success alone would not show that the device was written to; a regular file under this name
    // would mean that it had been replaced.
    EXPECT_FALSE(QFileInfo("/dev/null").isFile());
}

TEST_F(CatalogIoTest, SaveToStdout)
{
    for (const QString &name : { QString("-"), QString() }) {
        const QString outName = path("stdout.txt");
        CatalogIoOptions options;
        bool saved;
        {
            // O_TRUNC empties the file left by the first pass, so the second is compared with its
            // own output alone.
            DescriptorRedirect redirect(
                STDOUT_FILENO, outName.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC);
            // Kept in a variable and checked outside the block: a failure reported in here would
            // go into the redirected file.
            saved = twoMessages().save(name, options, "tline");
        }
        EXPECT_TRUE(saved) << name.toStdString();
        EXPECT_EQ("", options.diagnosticText());
        EXPECT_EQ("first\nsecond\n", readFile(outName));
        // Standard output has no directory of its own, so the current one is recorded.
        EXPECT_EQ(QDir::currentPath(), options.outputDir.path());
    }

    CatalogIoOptions fullOptions;
    bool saved;
    {
        // The stream opens normally here and fails only on writing, unlike the closed descriptor
        // in ClosedStandardStreams, and the message differs accordingly.
        DescriptorRedirect redirect(STDOUT_FILENO, "/dev/full", O_WRONLY);
        saved = twoMessages().save("-", fullOptions, "tline");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ("Cannot write stdout: No space left on device", fullOptions.diagnosticText());
}

TEST_F(CatalogIoTest, ReadOnlyDirectory)
{
    // Root may write regardless of permission bits, so the failures expected below would not
    // occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    const QString dir = path("locked");
    ASSERT_TRUE(QDir().mkdir(dir));
    const QString existing = dir + "/existing.tline";
    writeFile(existing, "old\n");
    // Without write permission on the directory no entry can be added or renamed in it, while
    // files already there can still be opened for writing.
    ASSERT_TRUE(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    CatalogIoOptions inPlace;
    // No new file can be put beside the old one here, so the save has to write into the existing
    // file.
    EXPECT_TRUE(twoMessages().save(existing, inPlace, "auto"));
    EXPECT_EQ("", inPlace.diagnosticText());
    EXPECT_EQ("first\nsecond\n", readFile(existing));

    const QString fresh = dir + "/fresh.tline";
    CatalogIoOptions create;
    EXPECT_FALSE(twoMessages().save(fresh, create, "auto"));
    EXPECT_EQ("Cannot create " + fresh + ": Permission denied", create.diagnosticText());
    EXPECT_FALSE(QFileInfo::exists(fresh));

    // Write permission is given back so that the fixture can delete the directory's contents.
    QFile::setPermissions(
        dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A read-only file in a writable directory is not replaced behind its back.
    const QString readOnly = path("readonly.tline");
    writeFile(readOnly, "old\n");
    // The directory would allow a rename over this file, so its own permission bits have to be
    // respected explicitly.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    CatalogIoOptions protectedFile;
    EXPECT_FALSE(twoMessages().save(readOnly, protectedFile, "auto"));
    EXPECT_EQ("Cannot create " + readOnly + ": Existing file " + readOnly + " is not writable",
        protectedFile.diagnosticText());
    EXPECT_EQ("old\n", readFile(readOnly));
}

// Equal bytes leave the file alone; a check reports without writing.
TEST_F(CatalogIoTest, UnchangedFileIsLeftAloneAndCheckWritesNothing)
{
    const QString name = path("same.tline");
    writeFile(name, "first\nsecond\n");
    setOldTime(name);
    const FileIdentity before = fileIdentity(name);

    struct Row {
        QByteArray onDisk;
        bool dryRun;
        SaveOutcome expected;
    };
    const Row rows[] = {
        { "first\nsecond\n", false, SaveOutcome::Unchanged },
        { "first\nsecond\n", true, SaveOutcome::Unchanged },
        { "first\nsecond!\n", true, SaveOutcome::WouldChange }, // same size, other bytes
        { "first\n", true, SaveOutcome::WouldChange },
    };
    for (const Row &row : rows) {
        writeFile(name, row.onDisk);
        // With a time far in the past, even a rewrite with identical bytes would change the
        // modification time and so the identity.
        setOldTime(name);
        const FileIdentity identity = fileIdentity(name);
        SaveRequest request;
        request.dryRun = row.dryRun;
        // Starts with a value that no row expects, so a call that never sets the outcome fails the
        // comparison.
        SaveOutcome outcome = SaveOutcome::Failed;
        CatalogIoOptions options;
        // A dry run that finds a difference also returns true; only the outcome tells it from an
        // unchanged file.
        EXPECT_TRUE(saveCatalogFile(twoMessages(), name, options, "auto", request, &outcome))
            << row.onDisk.constData();
        // Compared as integers so that a failure prints readable numbers.
        EXPECT_EQ(int(row.expected), int(outcome)) << row.onDisk.constData();
        EXPECT_EQ(row.onDisk, readFile(name));
        EXPECT_TRUE(identity == fileIdentity(name))
            << row.onDisk.constData(); // same inode, same time
        EXPECT_EQ("", options.diagnosticText());
    }
    // The rows have rewritten the content since the first snapshot, so this asks only whether it
    // is still the same file.
    EXPECT_TRUE(before.isSameFileAs(fileIdentity(name)));

    SaveRequest check;
    check.dryRun = true;
    SaveOutcome outcome = SaveOutcome::Failed;
    CatalogIoOptions options;
    EXPECT_TRUE(
        saveCatalogFile(twoMessages(), path("new.tline"), options, "auto", check, &outcome));
    EXPECT_EQ(int(SaveOutcome::WouldChange), int(outcome));
    // A missing file counts as a change, but the check must not create it.
    EXPECT_FALSE(QFileInfo::exists(path("new.tline")));
}

// A file that changed after it was read (or appeared after it was found
// missing) is not replaced.
TEST_F(CatalogIoTest, FileChangedSinceReadIsKept)
{
    const QString name = path("edited.tline");
    writeFile(name, "old\n");
    // Both contents are 4 bytes long, so the size cannot reveal the edit. The old time makes sure
    // that the modification time does.
    setOldTime(name);
    SaveRequest request;
    request.expectedIdentity = fileIdentity(name);
    // The translator's edit: same size, a later modification time.
    writeFile(name, "new\n");
    const QString missing = path("appeared.tline");
    SaveRequest missingRequest;
    // The identity is taken while the file does not exist, which records its absence as the
    // expected state.
    missingRequest.expectedIdentity = fileIdentity(missing);
    writeFile(missing, "by hand\n");

    for (const auto &[fileName, rowRequest, content] :
        { std::tuple(name, request, QByteArray("new\n")),
            std::tuple(missing, missingRequest, QByteArray("by hand\n")) }) {
        CatalogIoOptions options;
        // Starts as the opposite of the expected outcome, so the call has to set it.
        SaveOutcome outcome = SaveOutcome::Written;
        EXPECT_FALSE(
            saveCatalogFile(twoMessages(), fileName, options, "auto", rowRequest, &outcome));
        EXPECT_EQ(int(SaveOutcome::Failed), int(outcome));
        EXPECT_EQ("Cannot write " + fileName
                + ": the file changed on disk after it was read; it was left as it is",
            options.diagnosticText());
        EXPECT_EQ(content, readFile(fileName));
    }

    // Unchanged since it was read: replaced.
    SaveRequest current;
    current.expectedIdentity = fileIdentity(name);
    CatalogIoOptions options;
    // The identity is taken again after the edit and therefore matches. A null outcome pointer is
    // accepted.
    EXPECT_TRUE(saveCatalogFile(twoMessages(), name, options, "auto", current, nullptr));
    EXPECT_EQ("first\nsecond\n", readFile(name));
}

// Reads are checked and bounded: a failing read is an error with the
// system's reason, an endless input stops at the limit, pipes work.
TEST_F(CatalogIoTest, BoundedCheckedReads)
{
    // One byte more than the limit of 4999 used below, to test the exact boundary.
    writeFile(path("big"), QByteArray(5000, 'x'));
    struct Row {
        const char *fileName;
        qint64 limit;
        const char *expectedError;
    };
    const Row rows[] = {
        { "/dev/zero", 1 << 20, "larger than 1048576 bytes" },
        { "/proc/self/mem", 1 << 20, "Input/output error" }, // address 0 is never mapped
        { "/", 1 << 20, "Is a directory" },
        { "big", 4999, "larger than 4999 bytes" },
    };
    for (const Row &row : rows) {
        // Absolute names are used as they stand; the others lie in the temporary directory.
        const QString name = row.fileName[0] == '/' ? QString(row.fileName) : path(row.fileName);
        // Opening a directory for reading succeeds; the error appears only with the first read,
        // which is the case wanted here.
        const int fd = open(name.toLocal8Bit().constData(), O_RDONLY);
        ASSERT_GE(fd, 0) << row.fileName;
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(readToEnd(fd, &bytes, &error, row.limit)) << row.fileName;
        EXPECT_EQ(row.expectedError, error) << row.fileName;
        close(fd);
    }
    EXPECT_EQ("larger than 2 GiB", inputTooLargeText());

    // A pipe delivers in small pieces, and all of them arrive.
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    const QByteArray sent(3 * 1024 * 1024 + 17, 'p');
    // The 3145745 bytes far exceed what a pipe holds by default, so writing them on this thread
    // would block before the read began.
    std::thread writer([&] {
        writeAll(ends[1], sent.constData(), sent.size());
        // The reader sees the end of the input only when the write end is closed; without this
        // readToEnd would keep waiting.
        close(ends[1]);
    });
    QByteArray received;
    QString error;
    EXPECT_TRUE(readToEnd(ends[0], &received, &error));
    writer.join();
    close(ends[0]);
    // A plain comparison in EXPECT_TRUE keeps megabytes of data out of the output when it fails.
    EXPECT_TRUE(received == sent);

    // Through load, with the file named.
    MessageCatalog catalog;
    CatalogIoOptions options;
    EXPECT_FALSE(catalog.load("/proc/self/mem", options, "tline"));
    EXPECT_EQ("Cannot read /proc/self/mem: Input/output error", options.diagnosticText());
}

// The same options go through a failed load and a failed save. The second message is added after a
// line break, without one at the end, and the first is kept.
TEST_F(CatalogIoTest, DiagnosticsAccumulate)
{
    MessageCatalog catalog;
    CatalogIoOptions options;
    EXPECT_FALSE(catalog.load(path("missing.tline"), options, "auto"));
    EXPECT_FALSE(catalog.save(path("x.tline"), options, "tnosave"));
    EXPECT_EQ("Cannot open " + path("missing.tline")
            + ": No such file or directory\nCannot save tnosave files",
        options.diagnosticText());
}

} // namespace
