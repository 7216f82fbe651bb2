// SPDX-License-Identifier: Apache-2.0
// PHM writer: saves a catalogue as a PHM file, the compiled translations that
// a PHP application reads back with unserialize().
//
// A PHM file is one value in PHP's serialize() notation (see
// php_serialize_writer.h), an array of two entries:
//   "contexts"  array: 0, 1, 2 ... -> the distinct non-empty contexts of the
//               written messages, in the order each first occurs;
//   "messages"  array: message hash -> bucket, in ascending signed order of
//               the hash. A bucket holds the messages of one hash in catalogue
//               order, four entries each: keys 4k..4k+3 -> context index (or
//               null for an empty context), source text, comment (or null
//               when empty), first translation (empty string when none).
// The messages written are those of compiled_message_selection.h. There is
// no PHM reader.
//
// Error contract: the saver only fails when the device refuses a write; it
// then stops writing and returns false without further diagnostics (the
// caller knows the device and names the error).
#pragma once

#include <QString>
#include <QtGlobal>

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

// CRC-32 (IEEE 802.3, as zlib and PHP's crc32 compute it) of the UTF-8 source
// text, XOR that of the context and that of the comment, read as a signed
// 32-bit number. Swapping context and source text gives the same hash.
qint32 phmMessageHash(const QString &context, const QString &sourceText, const QString &comment);

// The CatalogSaver of the "phm" format. Reads verbose and skipUnfinished from
// the options' PhmSettings; when verbose, appends the "Generated ..." line and, when some
// unfinished messages had no translation, the "Ignored ..." line.
bool savePhmFile(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);
