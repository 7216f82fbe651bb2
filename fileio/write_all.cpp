// SPDX-License-Identifier: Apache-2.0
// The write loops of write_all.h.
#include "fileio/write_all.h"

#include <QIODevice>

#include <cerrno>
#include <unistd.h>

bool writeAll(int descriptor, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

bool writeAllToDevice(QIODevice &device, const char *data, qint64 length)
{
    while (length > 0) {
        const qint64 written = device.write(data, length);
        if (written <= 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}
