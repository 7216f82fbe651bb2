// SPDX-License-Identifier: Apache-2.0
// Following the symbolic links of a name (followed_links.h).
#include "fileio/followed_links.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel's limit on links followed for one name.
constexpr int maximumLinks = 40;

QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The rule of fs.protected_symlinks for a link in the directory.
bool mayFollow(const QByteArray &link, const struct stat &linkStatus)
{
    struct stat directory;
    if (::stat(directoryOf(link).constData(), &directory) != 0)
        return false;
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    return !shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == directory.st_uid;
}

} // namespace

bool followLinks(const QString &fileName, QByteArray *path, QString *reason)
{
    QByteArray current = QFile::encodeName(fileName);
    for (int followed = 0; followed <= maximumLinks; ++followed) {
        struct stat status;
        if (::lstat(current.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            *path = current;
            return true;
        }
        if (!mayFollow(current, status)) {
            *reason = QStringLiteral("the symbolic link %1 is not followed: it lies in a "
                                     "world-writable sticky directory and belongs neither to "
                                     "this user nor to the directory's owner")
                          .arg(QFile::decodeName(current));
            return false;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), target.data(), size_t(PATH_MAX));
        if (length < 0 || length >= PATH_MAX) {
            *reason = qt_error_string(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        target.truncate(length);
        // A relative target counts from the link's own directory.
        QByteArray next = target.startsWith('/') ? target : directoryOf(current) + '/' + target;
        // The links of /proc (/dev/stdout leads to /proc/self/fd/1, and that
        // to "pipe:[…]" or a terminal) name nothing as text, yet the kernel
        // opens what they stand for: such a link is the name to use.
        struct stat nextStatus;
        if (::lstat(next.constData(), &nextStatus) != 0
            && ::stat(current.constData(), &status) == 0) {
            *path = current;
            return true;
        }
        current = next;
    }
    *reason = qt_error_string(ELOOP);
    return false;
}
