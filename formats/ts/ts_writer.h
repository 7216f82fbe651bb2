// SPDX-License-Identifier: Apache-2.0
// Writer of TS documents ("Qt translation sources"), versions 1.1 and 2.0.
//
// The document is UTF-8 without byte-order mark, every line ends in a single
// line feed, and indentation is made of spaces (4 for name and message, 8 for
// the children of message, 12 for numerusform, 16 for a lengthvariant inside
// a numerusform). Messages are grouped by context in the order of each
// context's first message (sorted by name when TsSettings::sortByContext is set);
// obsolete messages without any translation are left out. Locations are written
// relative to options.outputDir, in the relative form (line deltas, a file
// name only where it changes) or the absolute form as the catalogue's
// location style says, or not at all. Plural translations are fitted to the
// number of plural forms of the catalogue's target language. Extras are
// written sorted by key; keys matching TsSettings::omittedExtraKeys are left out.
//
// Version 1.1 has no source language, extras, old texts or extra comments;
// it marks UTF-8 messages with encoding="UTF-8", writes the source, comment
// and context name of other messages in the codec's legacy byte form, and
// writes a message that is both UTF-8 and not twice. A message whose context,
// source or comment the codec cannot carry (the legacy form would not read
// back as the same text) is written as a UTF-8 message, once.
//
// Whatever is written reads back as the same texts. Element content, the
// context name included, carries any text (U+0000 and the other control
// characters, U+FFFE, U+FFFF and lone surrogates as byte elements, a
// carriage return as a character reference). The attribute values (message
// id, location file name, languages) are plain XML text, and an extra key is
// part of an element name. When one of them holds what XML cannot carry
// there, nothing at all is written, the result is false and one text names
// the field, for example
//   Cannot write TS file: message id "i\x01" holds U+0001, which a TS file cannot hold there
//   Cannot write TS file: extra key "a b" is not a valid element name
#pragma once

#include "formats/ts/ts_version.h"

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

// Writes the whole document to the open device, which stays open, in one
// write once it is complete (a QBuffer at the start of an empty buffer is
// given the bytes without a copy); on up to TsSettings::writeJobs threads, with
// the same bytes and diagnostics for any number. Returns
// false when plural forms had to be removed (the document is still complete;
// one text per such message and pass goes to options.diagnostics), when the
// device refused data (one text naming the device's error), or, having
// written nothing, when a text cannot be held (see above).
bool writeTsFile(
    const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options, TsVersion version);
