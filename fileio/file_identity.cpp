// SPDX-License-Identifier: Apache-2.0
// Identity of a file from stat() or fstat().
#include "fileio/file_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Builds a FileIdentity from one stat or fstat call. The public functions differ in how the file
// is named and share identityOf for the conversion. A call that fails for whatever reason gives
// the default identity, so a missing file and an unreachable one look alike.
FileIdentity identityOf(const struct stat &status)
{
    FileIdentity identity;
    identity.exists = true;
    identity.device = quint64(status.st_dev);
    identity.inode = quint64(status.st_ino);
    identity.size = qint64(status.st_size);
    // Joined into one number, 2 s and 5 ns give 2000000005, so changes within the same second can
    // still be told apart.
    identity.modifiedNanoseconds
        = qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec);
    return identity;
}

} // namespace

FileIdentity fileIdentity(const QString &fileName)
{
    return fileIdentity(QFile::encodeName(fileName).constData());
}

FileIdentity fileIdentity(const char *path)
{
    struct stat status;
    return ::stat(path, &status) == 0 ? identityOf(status) : FileIdentity();
}

FileIdentity descriptorIdentity(int descriptor)
{
    struct stat status;
    return ::fstat(descriptor, &status) == 0 ? identityOf(status) : FileIdentity();
}
