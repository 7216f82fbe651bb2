// SPDX-License-Identifier: Apache-2.0
// PhmSettings: what a tool may ask of the compiled writers (the PHM file and
// the compiled PHP array beside it).
#pragma once

#include "parallel/jobs.h"

struct PhmSettings {
    static constexpr char formatName[] = "phm";
    // The writers add their report lines.
    bool verbose = false;
    // The writers leave out unfinished messages.
    bool skipUnfinished = false;
    // Threads the PHM writer may use to select and encode the messages (0:
    // every core); the bytes are the same for any number.
    Jobs jobs = 1;
};
