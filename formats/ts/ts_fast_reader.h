// SPDX-License-Identifier: Apache-2.0
// Fast path of the TS reader: a strict hand-written scanner for the subset of
// XML that TS files use, applying the same reading rules as the
// QXmlStreamReader-based reader in ts_reader.cpp.
//
// Subset: UTF-8 (with or without a byte-order mark), an optional XML
// declaration of version 1.0 naming UTF-8 or no encoding, an optional
// <!DOCTYPE name> without identifiers or internal subset, elements and
// attributes with ASCII names without colons, character data with the five
// predefined entities and character references, comments, white space
// outside the root. Anything else - CDATA sections, processing instructions,
// other encodings, invalid UTF-8, unknown entities, namespace declarations,
// malformed XML - and every element or text that the reference reader would
// report as an error makes the fast path give up.
//
// The fast path never reports an error: giving up leaves the catalogue
// exactly as it was, and the caller then runs the reference reader on the
// same bytes, which yields the error text and the partial result.
//
// A large document is read in pieces of about pieceSize bytes, each
// beginning at a context's start tag, on up to jobs threads; the result is
// the same for every split and number of threads.
#pragma once

#include "parallel/jobs.h"

#include <QtGlobal>

class MessageCatalog;
class QByteArray;
class QIODevice;
struct CatalogIoOptions;

// How the fast path splits a document: into pieces of about pieceSize
// bytes (0: one piece) read on up to jobs threads (0: every core).
struct TsReadPieces {
    Jobs jobs = 1;
    qsizetype pieceSize = 0;
};

// Reads the whole TS document into the catalogue as the reference reader
// would (messages appended, languages, codec, extras, location style) and
// returns true; returns false without touching the catalogue when the
// document lies outside what the fast path is sure about.
bool readTsDocumentFast(
    MessageCatalog &catalog, const QByteArray &document, const TsReadPieces &split = {});

// The reference reader alone, without the fast path (for tests and
// benchmarks); the same contract as readTsFile.
bool readTsFileReference(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);
