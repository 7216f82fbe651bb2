// SPDX-License-Identifier: Apache-2.0
// TsSettings: what a tool may ask of the TS reader and writer (formats ts,
// ts11, ts20).
#pragma once

#include "parallel/jobs.h"

#include <QStringList>

struct TsSettings {
    static constexpr char formatName[] = "ts";
    // Patterns of extra keys that the writer leaves out.
    QStringList omittedExtraKeys;
    // The writer writes contexts sorted by name.
    bool sortByContext = false;
    // Threads the reader may use for one large document, as -jobs gives
    // them (0: every core).
    Jobs readJobs = 1;
    // Threads the writer may use, as -jobs gives them (0: every core); the
    // document and the diagnostics are the same for any number.
    Jobs writeJobs = 1;
};
