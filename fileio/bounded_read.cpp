// SPDX-License-Identifier: Apache-2.0
// Checked, bounded reading of a whole input.
#include "fileio/bounded_read.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 gibibyte = qint64(1) << 30;
constexpr qint64 firstBlock = qint64(64) * 1024;

} // namespace

QString inputTooLargeText(qint64 limit)
{
    if (limit % gibibyte == 0)
        return QStringLiteral("larger than %1 GiB").arg(limit / gibibyte);
    return QStringLiteral("larger than %1 bytes").arg(limit);
}

bool readToEnd(int descriptor, QByteArray *bytes, QString *error, qint64 limit)
{
    bytes->clear();
    // A regular file says its size, so a file beyond the limit is refused
    // before anything is read, and a normal one is read into one allocation
    // (one byte more, to see the end or a file that grew meanwhile).
    qint64 capacity = firstBlock;
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        const qint64 remaining = qint64(status.st_size) - qint64(::lseek(descriptor, 0, SEEK_CUR));
        if (remaining > limit) {
            *error = inputTooLargeText(limit);
            return false;
        }
        // Files of /proc say 0 and have content all the same.
        if (remaining > 0)
            capacity = remaining + 1;
    }
    qint64 used = 0;
    for (;;) {
        if (used == capacity) {
            if (capacity > limit) {
                bytes->clear();
                *error = inputTooLargeText(limit);
                return false;
            }
            capacity = qMin(2 * capacity, limit + 1);
        }
        if (bytes->size() < capacity)
            bytes->resize(capacity);
        const ssize_t count = ::read(descriptor, bytes->data() + used, size_t(capacity - used));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            *error = qt_error_string(errno);
            bytes->clear();
            return false;
        }
        if (count == 0)
            break;
        used += count;
    }
    if (used > limit) {
        bytes->clear();
        *error = inputTooLargeText(limit);
        return false;
    }
    bytes->resize(used);
    return true;
}
