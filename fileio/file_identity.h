// SPDX-License-Identifier: Apache-2.0
// FileIdentity: which file a name stood for at one moment, and in what state.
// Two names stand for the same file when device and inode agree (hard and
// symbolic links included); a file is unchanged when its size and
// modification time agree as well.
#pragma once

#include <QString>
#include <QtGlobal>

struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;

    // Same device and inode; false when either does not exist.
    bool isSameFileAs(const FileIdentity &other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    // The same file in the same state, or both missing.
    friend bool operator==(const FileIdentity &a, const FileIdentity &b)
    {
        if (!a.exists || !b.exists)
            return a.exists == b.exists;
        return a.isSameFileAs(b) && a.size == b.size
            && a.modifiedNanoseconds == b.modifiedNanoseconds;
    }
    friend bool operator!=(const FileIdentity &a, const FileIdentity &b) { return !(a == b); }
};

// The identity of the file the name leads to, symbolic links followed; a
// name that leads nowhere gives a default (missing) identity.
FileIdentity fileIdentity(const QString &fileName);
// The same for a name in the system's encoding, and for an open descriptor.
FileIdentity fileIdentity(const char *path);
FileIdentity descriptorIdentity(int descriptor);
