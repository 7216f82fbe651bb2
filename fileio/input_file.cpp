// SPDX-License-Identifier: Apache-2.0
// Opening an input file without blocking (input_file.h).
#include "fileio/input_file.h"

#include "fileio/descriptor.h"
#include "fileio/followed_links.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

QString notRegularFileText()
{
    return QStringLiteral("Not a regular file");
}

int openInputFile(const QString &fileName, QString *error)
{
    // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for
    // a writer, and fstat then tells what it is.
    // The links are followed by the rule of shared directories; the name
    // they lead to may be a link of /proc, which the open follows.
    // Most names are no link: the open that refuses a link answers that at
    // once, and only a link takes the walk of followLinks.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    Descriptor fd(::open(QFile::encodeName(fileName).constData(), flags | O_NOFOLLOW));
    if (!fd.isOpen() && errno == ELOOP) {
        QByteArray path;
        if (!followLinks(fileName, &path, error))
            return -1;
        fd = Descriptor(::open(path.constData(), flags));
    }
    if (!fd.isOpen()) {
        *error = qt_error_string(errno);
        return -1;
    }
    struct stat status;
    if (::fstat(fd.get(), &status) != 0) {
        *error = qt_error_string(errno);
        return -1;
    }
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        *error = notRegularFileText();
        return -1;
    }
    if (S_ISDIR(status.st_mode)) {
        // QFile's text, which a load of a directory has always given.
        *error = QStringLiteral("file to open is a directory");
        return -1;
    }
    // Reads of regular files never wait, O_NONBLOCK or not; a device reads
    // as without it.
    if (!S_ISREG(status.st_mode)) {
        const int openFlags = ::fcntl(fd.get(), F_GETFL);
        if (openFlags == -1 || ::fcntl(fd.get(), F_SETFL, openFlags & ~O_NONBLOCK) == -1) {
            *error = qt_error_string(errno);
            return -1;
        }
    }
    return fd.release();
}
