// SPDX-License-Identifier: Apache-2.0
// The in-place rewrite (in_place_rewrite.h).
#include "fileio/in_place_rewrite.h"

#include "fileio/bounded_read.h"
#include "fileio/write_all.h"

#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 allocatedBlocks(int descriptor)
{
    struct stat status;
    return ::fstat(descriptor, &status) == 0 ? qint64(status.st_blocks) : -1;
}

// Frees the blocks a reservation added beyond the end of the file. Cutting
// the file to its own length does that on every file system (punching a hole
// beyond the end does not on ext4); a file that another writer has grown
// meanwhile is left as it is.
void giveBackReservation(InPlaceRewrite *rewrite, qint64 blocksBefore)
{
    const int fd = rewrite->file.get();
    if (allocatedBlocks(fd) > blocksBefore
        && descriptorIdentity(fd).size == rewrite->oldBytes.size())
        (void)!::ftruncate(fd, off_t(rewrite->oldBytes.size()));
    rewrite->reserved = false;
}

bool stillThePreparedFile(const QByteArray &path, const InPlaceRewrite &rewrite)
{
    return descriptorIdentity(rewrite.file.get()) == rewrite.prepared
        && fileIdentity(path.constData()).isSameFileAs(rewrite.prepared);
}

} // namespace

InPlaceResult prepareInPlaceRewrite(const QByteArray &path, const QByteArray &bytes,
    const std::optional<FileIdentity> &expected, InPlaceRewrite *rewrite, int *error)
{
    // O_NOFOLLOW: the name was resolved already, so a link here was planted
    // since; O_NONBLOCK: a FIFO put in its place does not block the open.
    rewrite->file
        = Descriptor(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const int fd = rewrite->file.get();
    if (fd < 0) {
        *error = errno;
        return InPlaceResult::OpenFailed;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        *error = errno;
        return InPlaceResult::OpenFailed;
    }
    // Something else put in the file's place since it was looked at.
    if (!S_ISREG(status.st_mode))
        return InPlaceResult::Changed;
    // The check comes before anything touches the file: a reservation
    // changes its modification time.
    const FileIdentity before = descriptorIdentity(fd);
    if (expected && before != *expected)
        return InPlaceResult::Changed;
    QString ignored;
    errno = 0;
    if (!readToEnd(fd, &rewrite->oldBytes, &ignored)) {
        *error = errno ? errno : EIO;
        return InPlaceResult::OpenFailed;
    }
    if (rewrite->oldBytes.size() != before.size)
        return InPlaceResult::Changed;
    if (rewrite->oldBytes == bytes)
        return InPlaceResult::Unchanged;

    if (!bytes.isEmpty()) {
        const qint64 blocksBefore = allocatedBlocks(fd);
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) == 0) {
            rewrite->reserved = true;
        } else if (errno != EOPNOTSUPP && errno != ENOSYS) {
            // A failed reservation may keep what it got so far.
            *error = errno;
            rewrite->reserved = true;
            giveBackReservation(rewrite, blocksBefore);
            return InPlaceResult::WriteFailed;
        }
    }
    rewrite->prepared = descriptorIdentity(fd);
    if (!rewrite->prepared.isSameFileAs(before) || rewrite->prepared.size != before.size) {
        discardInPlaceRewrite(rewrite);
        return InPlaceResult::Changed;
    }
    return InPlaceResult::Done;
}

InPlaceResult commitInPlaceRewrite(
    const QByteArray &path, const QByteArray &bytes, InPlaceRewrite *rewrite, int *error)
{
    const int fd = rewrite->file.get();
    if (!stillThePreparedFile(path, *rewrite)) {
        discardInPlaceRewrite(rewrite);
        return InPlaceResult::Changed;
    }
    const QByteArray &old = rewrite->oldBytes;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, bytes.constData(), bytes.size())
        || ::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) {
        *error = errno;
        // The old bytes go back into blocks they had already.
        if (::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, old.constData(), old.size()))
            (void)!::ftruncate(fd, off_t(old.size()));
        (void)!::fsync(fd);
        rewrite->reserved = false;
        return InPlaceResult::WriteFailed;
    }
    rewrite->reserved = false;
    if (!rewrite->file.close()) {
        *error = errno;
        return InPlaceResult::WriteFailed;
    }
    return InPlaceResult::Done;
}

void discardInPlaceRewrite(InPlaceRewrite *rewrite)
{
    if (rewrite->reserved && rewrite->file.isOpen())
        giveBackReservation(rewrite, -1);
    rewrite->file.reset();
}
