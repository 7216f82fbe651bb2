// SPDX-License-Identifier: Apache-2.0
// The location rule of the TS readers, shared by the fast path and the
// reference reader: how a location element's filename and line attributes
// become a source location, given what the document said before.
//
// A location without a file name continues the message's current file; a
// message's first named file also becomes the document's current file, where
// the next message starts. A line with a leading sign is relative to the last
// line of the same file (line="+3", line="-2"); a location without a line is
// line -1. A line that does not parse, an absolute line outside the range of
// int, and a relative line that resolves below 1 or beyond that range add
// nothing and change nothing (a negative line would drift on every rewrite). The last location with
// a line decides the document's location style; one without a line makes it relative only while no
// location with a line has decided it.
#pragma once

#include "catalog/catalog_message.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_reading_rules.h"

#include <QHash>
#include <QString>
#include <QStringView>

// What the locations read so far tell the next one; one per document.
struct TsLocationState {
    // Last line per file name, the base of relative lines.
    QHash<QString, int> lastLines;
    // File of the latest message whose first location named one.
    QString currentFile;
    LocationStyle style = LocationStyle::Omitted;
    // The last line map entry used, found again without hashing the name
    // (runs of locations in one file are the common case).
    QString lastLineFile;
    int *lastLineSlot = nullptr;
};

// The locations of the message being read.
struct TsMessageLocations {
    SourceLocationList locations;
    // The file that a location without a file name continues.
    QString file;
};

// Starts the locations of a new message.
void startTsMessageLocations(const TsLocationState &state, TsMessageLocations &message);

// Applies one location element with the given attribute values (empty when
// missing) to the message's locations and the document's state.
void addTsLocation(TsLocationState &state, TsMessageLocations &message, QStringView writtenName,
    QStringView lineText);
// The same with the file name already a string (kept as it is, not copied,
// when it names a new file) and the line attribute already parsed.
void addTsLocation(TsLocationState &state, TsMessageLocations &message, const QString &writtenName,
    LineAttribute line);
