// SPDX-License-Identifier: Apache-2.0
// The in-place rewrite of the guarded save: the path taken when the
// directory refuses a temporary file (not writable, read-only mount) but
// the file itself is writable.
//
// Prepared: the file is opened without following a link, checked against the
// identity the caller expects before anything touches it, its bytes are
// read, and the space for the new bytes is reserved without changing the
// file's size (FALLOC_FL_KEEP_SIZE), so that a full disk is reported while
// the file is still intact. A reservation that fails, or one that is
// discarded, gives its blocks back; the bytes never change.
//
// Committed: checked once more, then the new bytes go over the old ones, the
// file is cut to their length and synced; when a write still fails the old
// bytes are put back. This is the one save that is not atomic: a process
// killed during the writes (a few milliseconds for a large file) leaves a
// mixed file. Renaming cannot be had without a writable directory.
#pragma once

#include "fileio/descriptor.h"
#include "fileio/file_identity.h"

#include <QByteArray>

#include <optional>

struct InPlaceRewrite {
    Descriptor file;
    QByteArray oldBytes;
    // The state after the reservation, which the commit expects.
    FileIdentity prepared;
    bool reserved = false;
};

enum class InPlaceResult {
    Done, // prepared, or committed
    Unchanged, // the file already holds the new bytes (prepare only)
    Changed, // the file is not the one expected; nothing was touched
    OpenFailed, // the file could not be opened or read (error set)
    WriteFailed, // a reservation or write failed; the old bytes stay (error set)
};

InPlaceResult prepareInPlaceRewrite(const QByteArray &path, const QByteArray &bytes,
    const std::optional<FileIdentity> &expected, InPlaceRewrite *rewrite, int *error);
InPlaceResult commitInPlaceRewrite(
    const QByteArray &path, const QByteArray &bytes, InPlaceRewrite *rewrite, int *error);
// Gives back the reserved space; the file keeps its bytes.
void discardInPlaceRewrite(InPlaceRewrite *rewrite);
