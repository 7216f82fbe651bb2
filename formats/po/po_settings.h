// SPDX-License-Identifier: Apache-2.0
// PoSettings: what a tool may ask of the PO writer (formats po and pot).
#pragma once

struct PoSettings {
    static constexpr char formatName[] = "po";
    // The writer writes contexts sorted by name, as the TS writer can.
    bool sortByContext = false;
};
