// SPDX-License-Identifier: Apache-2.0
// The flow of phraseconvert: read one translation file through the format
// registry and write it in another format, with no update in between, so
// that a file converted there and back again is the same file (TS → PO → TS
// and PO → TS → PO give back the bytes our writers wrote).
//
// Location file names are made absolute against the input file's folder and
// written relative to the output file's. Messages, their order and every
// field stay as read; -no-obsolete and the language options are the only
// changes. The reader's and writer's texts go to standard error. Status 0
// on success, 1 on a usage error or when the file cannot be read or
// written ("phraseconvert error: ...").
#pragma once

#include <QStringList>

int runConvert(const QStringList &arguments);
