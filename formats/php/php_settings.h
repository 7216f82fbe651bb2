// SPDX-License-Identifier: Apache-2.0
// PhpSettings: the state the PHP extractor carries from one file to the next.
#pragma once

#include <QString>

struct PhpSettings {
    static constexpr char formatName[] = "php";
    // Context the extractor starts with; it writes back the one it ended with.
    QString fallbackContext;
};
