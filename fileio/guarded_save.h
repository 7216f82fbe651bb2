// The one way a file is written: every saver's bytes reach the disk through
// saveFileContents, so that no save can leave a cut or mixed file behind.
//
// A regular file is replaced as a whole: the bytes go to a temporary file
// beside it (same directory, so the final rename stays on one file system),
// every write is checked and short or interrupted writes are retried, the
// data is synced, and only then is the temporary file renamed over the
// target. A failure at any step removes the temporary file and leaves the
// target byte for byte as it was; a process killed at any moment leaves
// either the old or the complete new file (and at most a stray temporary
// file named ".<name>.XXXXXX"). A symbolic link is followed: the file it
// leads to is replaced and the link stays. The new file keeps the old one's
// permission bits (and owner, where allowed).
//
// When the directory cannot take a temporary file but the file itself is
// writable, the file is rewritten in place: the space for the new bytes is
// reserved first, so a full disk or a size limit is reported before the old
// content is touched, and a write that still fails puts the old bytes back.
// Devices and other files that are not regular (such as /dev/null) are
// written in place, as a rename would replace the device node itself.
//
// New bytes equal to the file's current content leave the file alone: same
// inode, same modification time.
//
// Diagnostics name the file as given and the system's reason:
//   "Cannot create %1: %2"  no temporary file or device could be opened; for
//                            an existing read-only file %2 is
//                            "Existing file %1 is not writable"
//   "Cannot write %1: %2"   a write, sync or rename failed
//   "Cannot write %1: the file changed on disk after it was read; it was left as it is"
//                            the expected identity no longer matches
#pragma once

#include "fileio/file_identity.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What one save asks for beyond writing the bytes.
struct SaveRequest {
    // When set, the file must still be in this state (or still be missing)
    // when it is replaced; otherwise it is left alone and the save fails.
    std::optional<FileIdentity> expectedIdentity;
    // Only compare: tell whether the file would change, and write nothing.
    bool dryRun = false;
};

enum class SaveOutcome {
    Written, // the file now holds the new bytes
    Unchanged, // it held them already and was not touched
    WouldChange, // dry run: the file is missing or holds other bytes
    Failed, // nothing was replaced; the diagnostic says why
};

// Makes bytes the whole content of the named file as described above.
// Failed after setting diagnostic to one of the texts above.
SaveOutcome saveFileContents(const QString &fileName, const QByteArray &bytes,
    const SaveRequest &request, QString *diagnostic);
