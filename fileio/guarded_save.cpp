// Guarded saving: temporary file, checked writes, sync, identity check,
// rename; the in-place and device paths for what cannot be renamed over.
#include "fileio/guarded_save.h"

#include "fileio/bounded_read.h"
#include "fileio/write_all.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return qt_error_string(error);
}

// Closes the descriptor when the scope ends, unless released.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now; false (errno set) when the close reports a late write error.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

// The file the name leads to: a symbolic link is replaced by its target, so
// that the link survives the rename.
QString resolveLinks(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return fileName;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// The current content of the file, or false when it cannot be read.
bool readCurrent(const QByteArray &path, QByteArray *content)
{
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    QString ignored;
    return fd.get() >= 0 && readToEnd(fd.get(), content, &ignored);
}

bool holdsBytes(const QByteArray &path, const struct stat &status, const QByteArray &bytes)
{
    if (qint64(status.st_size) != bytes.size())
        return false;
    QByteArray current;
    return readCurrent(path, &current) && current == bytes;
}

bool stillAsExpected(const QString &target, const SaveRequest &request)
{
    return !request.expectedIdentity || fileIdentity(target) == *request.expectedIdentity;
}

QString changedText(const QString &fileName)
{
    return QStringLiteral("Cannot write %1: the file changed on disk after it was read; it was "
                          "left as it is")
        .arg(fileName);
}

QString writeErrorText(const QString &fileName, int error)
{
    return QStringLiteral("Cannot write %1: %2").arg(fileName, systemReason(error));
}

SaveOutcome writeDevice(
    const QString &fileName, const QByteArray &path, const QByteArray &bytes, QString *diagnostic)
{
    Descriptor fd(::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0) {
        *diagnostic = QStringLiteral("Cannot create %1: %2").arg(fileName, systemReason(errno));
        return SaveOutcome::Failed;
    }
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()) || !fd.close()) {
        *diagnostic = writeErrorText(fileName, errno);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Written;
}

// The directory refused a temporary file: rewrite the file itself, with the
// space reserved first and the old bytes put back if a write still fails.
SaveOutcome rewriteInPlace(const QString &fileName, const QString &target, const QByteArray &path,
    const QByteArray &bytes, const SaveRequest &request, QString *diagnostic)
{
    QByteArray old;
    if (!readCurrent(path, &old)) {
        *diagnostic = QStringLiteral("Cannot create %1: %2").arg(fileName, systemReason(errno));
        return SaveOutcome::Failed;
    }
    Descriptor fd(::open(path.constData(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        *diagnostic = QStringLiteral("Cannot create %1: %2").arg(fileName, systemReason(errno));
        return SaveOutcome::Failed;
    }
    if (!bytes.isEmpty() && ::fallocate(fd.get(), 0, 0, off_t(bytes.size())) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        *diagnostic = writeErrorText(fileName, errno);
        return SaveOutcome::Failed;
    }
    if (!stillAsExpected(target, request)) {
        *diagnostic = changedText(fileName);
        return SaveOutcome::Failed;
    }
    // The descriptor was just opened, so the new bytes go from the start;
    // the old ones are put back from the start again.
    if (!writeAll(fd.get(), bytes.constData(), bytes.size())
        || ::ftruncate(fd.get(), off_t(bytes.size())) != 0 || ::fsync(fd.get()) != 0) {
        const int error = errno;
        if (::lseek(fd.get(), 0, SEEK_SET) == 0 && writeAll(fd.get(), old.constData(), old.size()))
            (void)!::ftruncate(fd.get(), off_t(old.size()));
        *diagnostic = writeErrorText(fileName, error);
        return SaveOutcome::Failed;
    }
    if (!fd.close()) {
        *diagnostic = writeErrorText(fileName, errno);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Written;
}

// Syncs the directory so that the rename itself survives a crash; a file
// system that cannot sync directories loses nothing by the attempt.
void syncDirectory(const QByteArray &directory)
{
    const Descriptor fd(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)!::fsync(fd.get());
}

} // namespace

SaveOutcome saveFileContents(const QString &fileName, const QByteArray &bytes,
    const SaveRequest &request, QString *diagnostic)
{
    const QString target = resolveLinks(fileName);
    const QByteArray path = QFile::encodeName(target);
    struct stat status;
    const bool exists = ::stat(path.constData(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        *diagnostic = QStringLiteral("Cannot create %1: %2").arg(fileName, systemReason(EISDIR));
        return SaveOutcome::Failed;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        if (request.dryRun)
            return SaveOutcome::WouldChange;
        return writeDevice(fileName, path, bytes, diagnostic);
    }
    if (!stillAsExpected(target, request)) {
        *diagnostic = changedText(fileName);
        return SaveOutcome::Failed;
    }
    if (exists && holdsBytes(path, status, bytes))
        return SaveOutcome::Unchanged;
    if (request.dryRun)
        return SaveOutcome::WouldChange;
    if (exists && ::access(path.constData(), W_OK) != 0) {
        *diagnostic
            = QStringLiteral("Cannot create %1: Existing file %1 is not writable").arg(fileName);
        return SaveOutcome::Failed;
    }

    const QFileInfo targetInfo(target);
    const QByteArray directory = QFile::encodeName(targetInfo.absolutePath());
    QByteArray temporaryName = directory + "/." + QFile::encodeName(targetInfo.fileName());
    // NAME_MAX is 255: a long name leaves room for the random part.
    if (temporaryName.size() - directory.size() > 240)
        temporaryName = directory + "/.save";
    temporaryName += ".XXXXXX";
    Descriptor fd(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return rewriteInPlace(fileName, target, path, bytes, request, diagnostic);
        *diagnostic = QStringLiteral("Cannot create %1: %2").arg(fileName, systemReason(error));
        return SaveOutcome::Failed;
    }
    auto fail = [&](const QString &text) {
        ::unlink(temporaryName.constData());
        *diagnostic = text;
        return SaveOutcome::Failed;
    };

    if (exists) {
        // Root may give the file its owner back; others keep their own.
        if (status.st_uid != ::geteuid() || status.st_gid != ::getegid())
            (void)!::fchown(fd.get(), status.st_uid, status.st_gid);
        ::fchmod(fd.get(), status.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd.get(), 0666 & ~mask);
    }
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()) || ::fsync(fd.get()) != 0
        || !fd.close())
        return fail(writeErrorText(fileName, errno));
    if (!stillAsExpected(target, request))
        return fail(changedText(fileName));
    if (::rename(temporaryName.constData(), path.constData()) != 0)
        return fail(writeErrorText(fileName, errno));
    syncDirectory(directory);
    return SaveOutcome::Written;
}
