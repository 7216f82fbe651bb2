// SPDX-License-Identifier: Apache-2.0
// Extraction: every source pair is read through the "php" loader, PHP file
// first, so that the template starts with the class context its PHP file
// left; every occurrence of a message is merged into the one catalogue by
// its addOrMerge.
#pragma once

#include "catalog/message_catalog.h"
#include "parallel/jobs.h"
#include "update-tool/source_scan.h"

#include <QList>

// Loads every pair, PHP file first, into the catalogue through the "php"
// loader, each pair starting without a default context. The collected load
// diagnostics (unreadable files) are printed once at the end. False when
// some file could not be read. The pairs are read and scanned on up to jobs
// threads (0: every core); the catalogue, the warnings and their order are
// the same for every number.
bool extractSources(const QList<SourcePair> &pairs, MessageCatalog &extracted,
    CatalogIoOptions &options, const Jobs &jobs = 0);
