// SPDX-License-Identifier: Apache-2.0
// Generated catalogues for the PO tests: every field of the catalogue, with
// the texts that are hard to carry (control characters, quotes, backslashes,
// line feeds in every position, "|" and annotation-like comment lines), in
// plural, obsolete, unfinished and finished messages. Every catalogue is one
// that TS 2.0 files carry too (message ids, file names and extra keys are
// plain XML), so the same catalogues serve the conversions.
#pragma once

#include "catalog/message_catalog.h"

// The catalogue of a seed; locations are absolute below /p, for files
// written to /p/po or /p/ts. With plainTexts, the texts keep to what
// msgfmt --check accepts (no control characters, source and translations
// agree on leading and trailing line feeds).
MessageCatalog generatedCatalogue(unsigned seed, bool plainTexts = false);

// A catalogue that holds each field once, for the reference tests.
MessageCatalog everyFieldCatalogue();
