// SPDX-License-Identifier: Apache-2.0
// Reading a whole input, from a file, a pipe or a device, with every read
// checked and the size bounded: an input that fails part way is reported
// with the system's reason rather than taken for a shorter one, and one
// that never ends (/dev/zero) or outgrows any sane TS or PHP file stops at
// the limit instead of exhausting memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The largest input either tool reads.
constexpr qint64 maximumInputSize = qint64(2) << 30;

// Reads the open descriptor from its current position to its end into
// bytes, retrying interrupted reads. False with the reason in error: the
// system's text of a failed read, or "larger than 2 GiB" (the limit) when
// more bytes come.
bool readToEnd(int descriptor, QByteArray *bytes, QString *error, qint64 limit = maximumInputSize);

// The reason readToEnd gives when the limit is passed.
QString inputTooLargeText(qint64 limit = maximumInputSize);
