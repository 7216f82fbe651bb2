// SPDX-License-Identifier: Apache-2.0
// The target language guessed from a TS file name.
#include "update-tool/language_from_file_name.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageFromFileName, TakesOnlyCodesThePluralTableKnows)
{
    const struct {
        const char *fileName;
        const char *expected;
    } rows[] = {
        { "de.ts", "de" },
        { "/p/ts/shop_de.ts", "de" },
        { "shop-pt_BR.ts", "pt_BR" },
        { "fr_CA.ts11", "fr_CA" },
        { "messages.it.ts", "it" },
        { "es_419.ts", "es_419" },
        { "de_AT.ts20", "de_AT" },
        { "index.ts", "" },
        { "data.ts", "" },
        { "app.ts", "" }, // three letters, but no language of the table
        { "ui.ts", "" },
        { "de_XX.ts", "" }, // no such region
        { "pt-br.ts", "" }, // Portuguese in Brazil, or Breton after "pt"?
        { "my_de.ts", "" }, // German, or Burmese in Germany?
        { "shopde.ts", "" },
        { "de", "de" },
        { ".ts", "" },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(languageFromFileName(QString::fromUtf8(row.fileName)).toStdString(), row.expected)
            << row.fileName;
    }
}

} // namespace
