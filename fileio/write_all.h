// SPDX-License-Identifier: Apache-2.0
// Writing a whole buffer: the loops that retry short and interrupted writes,
// for a descriptor (the guarded save, standard output, the out-of-memory
// report) and for a QIODevice (the savers' output), and handing a saver's
// complete document to its device.
#pragma once

#include <QtGlobal>

class QIODevice;

// Writes all bytes to the descriptor in steps of at most 256 KiB, retrying
// short and interrupted writes. False with errno set by the write that
// failed.
bool writeAll(int descriptor, const char *data, qint64 length);

// The same for a device that savers write to: a short write is not yet a
// failure (a file at a limit takes what fits, and the next write reports the
// error, which stays on the device). False when the device refuses a write.
bool writeAllToDevice(QIODevice &device, const char *data, qint64 length);

class QByteArray;

// Hands a complete document to the device: a QBuffer at the start of an
// empty buffer (what a save gives a saver) takes the document itself
// without a copy, any other device is written to. False as
// writeAllToDevice.
bool deliverDocument(QIODevice &device, const QByteArray &document);
