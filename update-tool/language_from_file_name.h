// SPDX-License-Identifier: Apache-2.0
// The target language of a TS file that names none, guessed from its file
// name: the name without its extension ends in a language code, after the
// start or a ".", "_" or "-", with an optional region ("de.ts",
// "shop_de.ts", "shop-pt_BR.ts", "fr_CA.ts11"). A code counts only when the
// plural table has a row for it, so "index.ts" and "data.ts" name nothing.
#pragma once

#include <QString>

// The language code ("de", "pt_BR"; a region always after "_"), or an empty
// text when the name ends in no code the plural table knows.
QString languageFromFileName(const QString &fileName);
