// SPDX-License-Identifier: Apache-2.0
// Following the symbolic links of a file name the way the kernel follows
// them under fs.protected_symlinks, so that a link that someone else planted
// in a shared directory such as /tmp cannot lead a save (or a read) to a file
// of their choosing.
//
// The save resolves the last component's links itself (it writes a
// temporary file beside the link's target and renames it there, so the
// kernel never sees the link at the open), and the read applies the same
// rule, whatever the system's setting. A link is followed only when it does
// not lie in a sticky world-writable directory, or when it belongs to the
// user or to that directory's owner; any other is refused. Links in the
// directories above are left to the kernel, which the opens go through.
#pragma once

#include <QByteArray>
#include <QString>

// Sets path to the name with the last component's links followed (no
// symbolic link, or a name that leads nowhere yet). False after setting
// reason to
//   "the symbolic link %1 is not followed: it lies in a world-writable
//    sticky directory and belongs neither to this user nor to the
//    directory's owner"
// or to the system's reason (a loop of links).
bool followLinks(const QString &fileName, QByteArray *path, QString *reason);
