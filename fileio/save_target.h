// Which file a save writes: the name as given, its symbolic links followed
// the way the kernel follows links under fs.protected_symlinks, so that a
// link someone else planted in a shared directory such as /tmp cannot
// redirect a save to a file of theirs choosing.
//
// The save resolves the last component's links itself (it writes a
// temporary file beside the link's target and renames it there, so the
// kernel never sees the link at the open). A link is followed only when it
// does not lie in a sticky world-writable directory, or when it belongs to
// the user or to that directory's owner; any other is refused. Links in the
// directories above are left to the kernel, which the save's own opens go
// through.
#pragma once

#include <QByteArray>
#include <QString>

// Sets path to the name the save writes (no symbolic link, or a name that
// leads nowhere yet). False after setting diagnostic to
//   "Cannot create %1: the symbolic link %2 is not followed: it lies in a
//    world-writable sticky directory and belongs neither to this user nor
//    to the directory's owner"
// or "Cannot create %1: <the system's reason>" (a loop of links).
bool resolveSaveTarget(const QString &fileName, QByteArray *path, QString *diagnostic);
