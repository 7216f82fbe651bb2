// Identity of a file from stat().
#include "fileio/file_identity.h"

#include <QFile>

#include <sys/stat.h>

FileIdentity fileIdentity(const QString &fileName)
{
    FileIdentity identity;
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return identity;
    identity.exists = true;
    identity.device = quint64(status.st_dev);
    identity.inode = quint64(status.st_ino);
    identity.size = qint64(status.st_size);
    identity.modifiedNanoseconds
        = qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec);
    return identity;
}
