// SPDX-License-Identifier: Apache-2.0
// The one way a file is written: every saver's bytes reach the disk through
// saveFileContents or a PreparedSave, so that no save can leave a cut or
// mixed file behind.
//
// A regular file is replaced as a whole: the bytes go to a temporary file
// beside it (same directory, so the final rename stays on one file system),
// every write is checked and short or interrupted writes are retried, the
// data is synced, and only then is the temporary file renamed over the
// target. A failure at any step removes the temporary file and leaves the
// target byte for byte as it was; a process killed at any moment leaves
// either the old or the complete new file (and at most a stray temporary
// file named ".<name>.XXXXXX"). A file size limit (ulimit -f) is checked
// before anything is written. The new file keeps the old one's permission
// bits (and owner, where allowed).
//
// A symbolic link is followed where the kernel's protection of shared
// directories would follow it (followed_links.h): the file it leads to is
// replaced and the link stays.
//
// When an identity is expected, the last check is made on the file that the
// rename displaced: the two files are exchanged atomically
// (renameat2 RENAME_EXCHANGE), the displaced one is compared with the
// expected identity and, when it changed, exchanged back; an expected
// missing file is created only if none appeared (RENAME_NOREPLACE). Where
// the file system offers neither, a plain rename follows the last check, and
// an edit that lands between the two is lost. An edit written into the old
// file through a descriptor that an editor keeps open is lost either way.
//
// When the directory cannot take a temporary file but the file itself is
// writable, the file is rewritten in place (in_place_rewrite.h): checked,
// space reserved without changing its size, written; a failure leaves the
// old bytes. Only that path is not atomic against a kill. Devices (such as
// /dev/null) are written in place, as a rename would replace the device node
// itself; a FIFO or socket is refused, as writing it would wait for a reader.
//
// New bytes equal to the file's current content leave the file alone: same
// inode, same modification time.
//
// Diagnostics name the file as given and the system's reason:
//   "Cannot create %1: %2"  no temporary file or device could be opened; for
//                            an existing read-only file %2 is
//                            "Existing file %1 is not writable", for a FIFO
//                            or socket "Not a regular file"
//   "Cannot write %1: %2"   a write, sync or rename failed, or the file size
//                            limit is smaller than the bytes
//   "Cannot write %1: the file changed on disk after it was read; it was left as it is"
//                            the expected identity no longer matches
#pragma once

#include "fileio/file_identity.h"

#include <QByteArray>
#include <QString>

#include <memory>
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

// Makes bytes the whole content of the named file as described above:
// prepare and commit of a PreparedSave in one. Failed after setting
// diagnostic to one of the texts above.
SaveOutcome saveFileContents(const QString &fileName, const QByteArray &bytes,
    const SaveRequest &request, QString *diagnostic);

// A save in two steps, for outputs that must change together (a PHM file and
// its compiled PHP file): prepare each completely, and replace them only
// when all are prepared. prepare does all the work that can fail without
// touching the target: it checks the name and the identity, writes and
// syncs the temporary file (or, in place, reads the old bytes and reserves
// the space). commit replaces the target; discard, or the destructor, takes
// back what prepare made (the temporary file, the reservation), and the
// target stays byte for byte as it was.
class PreparedSave {
public:
    PreparedSave();
    ~PreparedSave();
    PreparedSave(PreparedSave &&other) noexcept;
    PreparedSave &operator=(PreparedSave &&other) noexcept;
    PreparedSave(const PreparedSave &) = delete;
    PreparedSave &operator=(const PreparedSave &) = delete;

    // Prepares the named file to hold bytes; a save prepared before is
    // discarded first. False after setting diagnostic (the target was not
    // touched and nothing is left behind).
    bool prepare(const QString &fileName, const QByteArray &bytes, const SaveRequest &request,
        QString *diagnostic);
    // Prepares bytes for standard output, written at commit (failure text
    // "Cannot write stdout: %1").
    void prepareStandardOutput(const QByteArray &bytes);
    // Replaces the target: Written, or Unchanged or WouldChange as prepare
    // found, or Failed after setting diagnostic (the target is as it was).
    // Failed without a diagnostic when nothing was prepared.
    SaveOutcome commit(QString *diagnostic);
    // Takes back what prepare made; the target stays as it was.
    void discard();
    // True between a successful prepare and its commit or discard.
    bool isPrepared() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
