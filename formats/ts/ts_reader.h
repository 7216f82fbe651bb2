// SPDX-License-Identifier: Apache-2.0
// Reader of TS documents ("Qt translation sources", versions 1.1 and 2.0).
//
// A TS document is XML: a TS root element (attributes language and
// sourcelanguage) holding an optional defaultcodec, file-level extra-<key>
// elements and context elements; each context has a name and message
// elements with source, comments, locations, a translation (numerusform
// children for plural messages, lengthvariant children for length variants),
// user data and extra-<key> elements. Locations may be absolute
// (line="12") or relative to the previous line of the same file
// (line="+3", line="-2"); a location without a file name continues the
// message's current file. A line that does not parse, or a relative one that
// comes out below 1, adds no location (ts_locations.h). Control characters (U+0000 included) arrive
// as <byte value="x1b"/>, in texts and context names alike.
//
// The reader is strict and streams the document once. The first element,
// text, entity or processing instruction that the format does not allow where
// it stands ends the read with one text naming the file (the options'
// inputFileName), line and column, for example
// "Unexpected tag <foo> at de.ts:12:9" or
// "Parse error at de.ts:40:1: Premature end of document.".
//
// Hostile documents: no external entity or DTD is ever fetched. A DTD that
// declares an external entity ends the read ("Unexpected external entity
// 'x' at de.ts:2:60"), a reference to an entity of an external DTD is an
// unexpected entity, entities declared in an internal DTD are never expanded
// (using one ends the read with a parse error), and attribute values that a
// DTD supplies as defaults are ignored, so a small document cannot make the
// reader build large texts.
//
// Speed: the document is read into memory whole and first given to a
// hand-written scanner for the XML that TS files use (ts_fast_reader.h). Only
// when that scanner is not sure of a document does the QXmlStreamReader-based
// reader read it; both give the same catalogue, texts and warnings. The
// scanner reads a large document on TsSettings::readJobs threads.
#pragma once

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

// Sets the catalogue's location style to Omitted, then appends every message
// of the TS document on device and sets the languages, codec, extras and
// location style the document gives. On failure appends exactly one text to
// options.diagnostics and returns false; what was completed before the
// failure (messages included) stays in the catalogue.
bool readTsFile(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);
