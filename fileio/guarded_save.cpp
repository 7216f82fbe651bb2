// SPDX-License-Identifier: Apache-2.0
// Guarded saving: temporary file, checked writes, sync, identity check,
// atomic exchange or rename; the in-place and device paths for what cannot
// be renamed over.
#include "fileio/guarded_save.h"

#include "fileio/descriptor.h"
#include "fileio/followed_links.h"
#include "fileio/in_place_rewrite.h"
#include "fileio/input_file.h"
#include "fileio/write_all.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return qt_error_string(error);
}

QString createErrorText(const QString &fileName, int error)
{
    return QStringLiteral("Cannot create %1: %2").arg(fileName, systemReason(error));
}

QString writeErrorText(const QString &fileName, int error)
{
    return QStringLiteral("Cannot write %1: %2").arg(fileName, systemReason(error));
}

QString changedText(const QString &fileName)
{
    return QStringLiteral("Cannot write %1: the file changed on disk after it was read; it was "
                          "left as it is")
        .arg(fileName);
}

// Whether the file holds exactly bytes; false also when it cannot be read.
// It is compared a block at a time, so no second copy of a large file is
// made, and the first difference ends the read.
bool holdsBytes(const QByteArray &path, const struct stat &status, const QByteArray &bytes)
{
    if (qint64(status.st_size) != bytes.size())
        return false;
    QString ignored;
    const Descriptor fd(openInputFile(QFile::decodeName(path), &ignored));
    if (!fd.isOpen())
        return false;
    char block[64 * 1024];
    qint64 offset = 0;
    for (;;) {
        const ssize_t length = ::read(fd.get(), block, sizeof block);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return length == 0 && offset == bytes.size();
        if (length > bytes.size() - offset
            || std::memcmp(block, bytes.constData() + offset, size_t(length)) != 0)
            return false;
        offset += length;
    }
}

bool stillAsExpected(const QByteArray &path, const std::optional<FileIdentity> &expected)
{
    return !expected || fileIdentity(path.constData()) == *expected;
}

// False when the process may not write a file of this size (ulimit -f):
// the write would fail part way with EFBIG, so the save fails before it.
bool withinFileSizeLimit(qint64 size)
{
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || quint64(size) <= quint64(limit.rlim_cur);
}

// Syncs the directory so that the rename itself survives a crash; a file
// system that cannot sync directories loses nothing by the attempt.
void syncDirectory(const QByteArray &directory)
{
    const Descriptor fd(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        (void)!::fsync(fd.get());
}

QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Creates "<stem>.XXXXXX" with a random part that no file has. The
// replacement of an existing file starts private (0600) and gets that
// file's mode before any byte is written, so that nobody can open it in
// between; a new file gets 0666 less the umask from the kernel (asking
// umask() would change it for the other threads of the run).
Descriptor createTemporaryFile(const QByteArray &stem, bool replacing, QByteArray *name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = stem + '.';
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
            replacing ? 0600 : 0666);
        if (fd >= 0) {
            *name = candidate;
            return Descriptor(fd);
        }
        if (errno != EEXIST)
            return Descriptor();
    }
    errno = EEXIST;
    return Descriptor();
}

// renameat2 is refused by file systems that cannot exchange or refuse to
// replace atomically; the caller falls back to a plain rename.
bool refusedByFileSystem(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

struct PreparedSave::State {
    enum class Step { Unchanged, WouldChange, Replace, InPlace, Device, StandardOutput };
    Step step = Step::Unchanged;
    QString fileName;
    QByteArray path;
    QByteArray bytes; // kept for the steps that write at commit
    QByteArray temporaryPath;
    std::optional<FileIdentity> expected;
    InPlaceRewrite inPlace;

    ~State() { discard(); }
    void discard()
    {
        if (step == Step::Replace && !temporaryPath.isEmpty())
            ::unlink(temporaryPath.constData());
        temporaryPath.clear();
        if (step == Step::InPlace)
            discardInPlaceRewrite(&inPlace);
    }
    bool prepareTemporary(const struct stat *status, QString *diagnostic);
    SaveOutcome replace(QString *diagnostic);
    SaveOutcome writeDevice(QString *diagnostic);
};

PreparedSave::PreparedSave() = default;
PreparedSave::~PreparedSave() = default;
PreparedSave::PreparedSave(PreparedSave &&other) noexcept = default;
PreparedSave &PreparedSave::operator=(PreparedSave &&other) noexcept = default;

bool PreparedSave::isPrepared() const
{
    return m_state != nullptr;
}

void PreparedSave::discard()
{
    m_state.reset();
}

void PreparedSave::prepareStandardOutput(const QByteArray &bytes)
{
    m_state = std::make_unique<State>();
    m_state->step = State::Step::StandardOutput;
    m_state->bytes = bytes;
}

bool PreparedSave::prepare(const QString &fileName, const QByteArray &bytes,
    const SaveRequest &request, QString *diagnostic)
{
    m_state.reset();
    auto state = std::make_unique<State>();
    state->fileName = fileName;
    state->expected = request.expectedIdentity;
    QString reason;
    if (!followLinks(fileName, &state->path, &reason)) {
        *diagnostic = QStringLiteral("Cannot create %1: %2").arg(fileName, reason);
        return false;
    }
    const QByteArray &path = state->path;
    struct stat status;
    const bool exists = ::stat(path.constData(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        *diagnostic = createErrorText(fileName, EISDIR);
        return false;
    }
    if (exists && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
        *diagnostic = QStringLiteral("Cannot create %1: %2").arg(fileName, notRegularFileText());
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        state->step = request.dryRun ? State::Step::WouldChange : State::Step::Device;
        state->bytes = bytes;
        m_state = std::move(state);
        return true;
    }
    if (!stillAsExpected(path, request.expectedIdentity)) {
        *diagnostic = changedText(fileName);
        return false;
    }
    if (exists && holdsBytes(path, status, bytes)) {
        state->step = State::Step::Unchanged;
        m_state = std::move(state);
        return true;
    }
    if (request.dryRun) {
        state->step = State::Step::WouldChange;
        m_state = std::move(state);
        return true;
    }
    if (exists && ::access(path.constData(), W_OK) != 0) {
        *diagnostic
            = QStringLiteral("Cannot create %1: Existing file %1 is not writable").arg(fileName);
        return false;
    }
    if (!withinFileSizeLimit(bytes.size())) {
        *diagnostic = writeErrorText(fileName, EFBIG);
        return false;
    }
    state->bytes = bytes;
    if (!state->prepareTemporary(exists ? &status : nullptr, diagnostic))
        return false;
    if (state->step == State::Step::Replace)
        state->bytes.clear();
    m_state = std::move(state);
    return true;
}

bool PreparedSave::State::prepareTemporary(const struct stat *status, QString *diagnostic)
{
    const QByteArray directory = directoryOf(path);
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    // NAME_MAX is 255: a long name leaves room for the random part.
    const QByteArray stem = directory + (name.size() > 238 ? "/.save" : "/." + name);
    QByteArray temporaryName;
    Descriptor fd = createTemporaryFile(stem, status != nullptr, &temporaryName);
    if (!fd.isOpen()) {
        const int error = errno;
        if (status && (error == EACCES || error == EPERM || error == EROFS)) {
            int reason = 0;
            step = Step::InPlace;
            switch (prepareInPlaceRewrite(path, bytes, expected, &inPlace, &reason)) {
            case InPlaceResult::Done:
                return true;
            case InPlaceResult::Unchanged:
                step = Step::Unchanged;
                return true;
            case InPlaceResult::Changed:
                *diagnostic = changedText(fileName);
                return false;
            case InPlaceResult::OpenFailed:
                *diagnostic = createErrorText(fileName, reason);
                return false;
            case InPlaceResult::WriteFailed:
                *diagnostic = writeErrorText(fileName, reason);
                return false;
            }
        }
        *diagnostic = createErrorText(fileName, error);
        return false;
    }
    step = Step::Replace;
    temporaryPath = temporaryName;
    if (status) {
        // Root may give the file its owner back; others keep their own.
        if (status->st_uid != ::geteuid() || status->st_gid != ::getegid())
            (void)!::fchown(fd.get(), status->st_uid, status->st_gid);
        ::fchmod(fd.get(), status->st_mode & 07777);
    }
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()) || ::fsync(fd.get()) != 0
        || !fd.close()) {
        *diagnostic = writeErrorText(fileName, errno);
        discard();
        return false;
    }
    if (!stillAsExpected(path, expected)) {
        *diagnostic = changedText(fileName);
        discard();
        return false;
    }
    return true;
}

SaveOutcome PreparedSave::State::writeDevice(QString *diagnostic)
{
    // O_NONBLOCK: a FIFO put in the device's place fails the open instead of
    // waiting for a reader; the writes themselves block as usual.
    Descriptor fd(::open(path.constData(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC));
    const int flags = fd.isOpen() ? ::fcntl(fd.get(), F_GETFL) : -1;
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
        *diagnostic = createErrorText(fileName, errno);
        return SaveOutcome::Failed;
    }
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()) || !fd.close()) {
        *diagnostic = writeErrorText(fileName, errno);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Written;
}

SaveOutcome PreparedSave::State::replace(QString *diagnostic)
{
    auto fail = [&](const QString &text) {
        discard();
        *diagnostic = text;
        return SaveOutcome::Failed;
    };
    if (!stillAsExpected(path, expected))
        return fail(changedText(fileName));
    const char *from = temporaryPath.constData();
    const char *to = path.constData();
    bool renamed = false;
    if (expected && expected->exists) {
        // The last check is made on the file the exchange displaced, which
        // nobody can change into the expected one any more.
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
            if (fileIdentity(from) != *expected) {
                if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
                    // The changed file cannot go back: keep it, and say where.
                    const QString kept = QFile::decodeName(temporaryPath);
                    temporaryPath.clear();
                    return fail(QStringLiteral("Cannot write %1: the file changed on disk while "
                                               "it was replaced; the changed file is kept as %2")
                                    .arg(fileName, kept));
                }
                return fail(changedText(fileName));
            }
            ::unlink(from);
            temporaryPath.clear();
            renamed = true;
        } else if (!refusedByFileSystem(errno)) {
            return fail(writeErrorText(fileName, errno));
        }
    } else if (expected) {
        // Expected missing: a file that appeared meanwhile is not replaced.
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
            temporaryPath.clear();
            renamed = true;
        } else if (errno == EEXIST) {
            return fail(changedText(fileName));
        } else if (!refusedByFileSystem(errno)) {
            return fail(writeErrorText(fileName, errno));
        }
    }
    if (!renamed) {
        if (!stillAsExpected(path, expected))
            return fail(changedText(fileName));
        if (::rename(from, to) != 0)
            return fail(writeErrorText(fileName, errno));
        temporaryPath.clear();
    }
    syncDirectory(directoryOf(path));
    return SaveOutcome::Written;
}

SaveOutcome PreparedSave::commit(QString *diagnostic)
{
    if (!m_state)
        return SaveOutcome::Failed;
    const std::unique_ptr<State> state = std::move(m_state);
    switch (state->step) {
    case State::Step::Unchanged:
        return SaveOutcome::Unchanged;
    case State::Step::WouldChange:
        return SaveOutcome::WouldChange;
    case State::Step::Device:
        return state->writeDevice(diagnostic);
    case State::Step::StandardOutput:
        if (!writeAll(STDOUT_FILENO, state->bytes.constData(), state->bytes.size())) {
            *diagnostic = QStringLiteral("Cannot write stdout: %1").arg(systemReason(errno));
            return SaveOutcome::Failed;
        }
        return SaveOutcome::Written;
    case State::Step::InPlace: {
        int reason = 0;
        switch (commitInPlaceRewrite(state->path, state->bytes, &state->inPlace, &reason)) {
        case InPlaceResult::Done:
        case InPlaceResult::Unchanged:
            return SaveOutcome::Written;
        case InPlaceResult::Changed:
            *diagnostic = changedText(state->fileName);
            return SaveOutcome::Failed;
        case InPlaceResult::OpenFailed:
        case InPlaceResult::WriteFailed:
            *diagnostic = writeErrorText(state->fileName, reason);
            return SaveOutcome::Failed;
        }
        return SaveOutcome::Failed;
    }
    case State::Step::Replace:
        return state->replace(diagnostic);
    }
    return SaveOutcome::Failed;
}

SaveOutcome saveFileContents(const QString &fileName, const QByteArray &bytes,
    const SaveRequest &request, QString *diagnostic)
{
    PreparedSave prepared;
    if (!prepared.prepare(fileName, bytes, request, diagnostic))
        return SaveOutcome::Failed;
    return prepared.commit(diagnostic);
}
