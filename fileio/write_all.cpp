// SPDX-License-Identifier: Apache-2.0
// The write loops of write_all.h.
#include "fileio/write_all.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <cerrno>
#include <unistd.h>

namespace {

// The most one write call is given. A write of several megabytes into a
// fresh file took ten times as long as the same bytes in steps of this size
// (28-30 ms against 3 ms for 6.7 MB on ext4): the page cache then takes
// memory in large blocks, which the kernel may first have to make.
constexpr qint64 WriteStep = qint64(256) * 1024;

} // namespace

bool writeAll(int descriptor, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(qMin(length, WriteStep)));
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

bool deliverDocument(QIODevice &device, const QByteArray &document)
{
    auto *buffer = qobject_cast<QBuffer *>(&device);
    if (buffer && buffer->isWritable() && buffer->pos() == 0 && buffer->buffer().isEmpty()) {
        buffer->buffer() = document;
        return buffer->seek(document.size());
    }
    return writeAllToDevice(device, document.constData(), document.size());
}
