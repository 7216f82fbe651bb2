// SPDX-License-Identifier: Apache-2.0
// Tests of the plural-form rule table: its rows, which row each language code
// reaches with Qt 6's locale values, and the two-pass country lookup.
#include "catalog/message_catalog.h"
#include "catalog/plural_rules.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QLocale>
#include <QStringList>

namespace {

// 1-based row serving the code as the catalogue derives language and country
// from a target language, or 0 when no row does.
int rowForCode(const QString &code)
{
    // Both variables start uninitialised and are filled by the split before the lookup reads them.
    // The lookup counts rows from 0 and gives -1 for a miss, so adding 1 yields the row number
    // used in the tables below and turns a miss into 0.
    QLocale::Language language;
    QLocale::Territory country;
    MessageCatalog::splitLanguageCode(code, &language, &country);
    return findPluralRuleRow(language, country) + 1;
}

QString hexBytes(const PluralRuleEntry &entry)
{
    // The loop goes by ruleLength and not by a terminator, because 00 is a valid rule byte: row 4
    // ends in "09 00". Each byte becomes two upper-case hex digits, so 1 reads "01", and a row
    // without rules gives an empty string.
    QStringList bytes;
    for (int i = 0; i < entry.ruleLength; ++i)
        bytes.append(QStringLiteral("%1").arg(entry.rules[i], 2, 16, QLatin1Char('0')).toUpper());
    return bytes.join(QLatin1Char(' '));
}

} // namespace

TEST(PluralRules, RowsHoldTheirFormsAndRuleBytes)
{
    struct Row {
        const char *forms;
        const char *rules;
    };
    // The order matters: entry i is compared with table row i, and failures report i + 1. The
    // names are joined by commas, but the last name of row 16 contains commas itself, so the
    // joined text cannot be split back into names.
    const Row expected[] = {
        { "Universal Form", "" },
        { "Singular,Plural", "01 01" },
        { "Singular,Plural", "03 01" },
        { "Singular,Plural,Nullar", "11 01 FD 29 0B FF 09 00" },
        { "Singular,Plural", "11 01 FD 29 0B" },
        { "Singular,Dual,Plural", "01 01 FF 01 02" },
        { "Singular,Paucal,Plural", "01 01 FF 04 02 04" },
        { "Singular,Dual,Plural", "11 01 FF 11 02" },
        { "Singular,Paucal,Plural", "11 01 FD 29 0B FF 19 00 FD 2C 0A 13" },
        { "Singular,Dual,Plural", "11 01 FD 29 0B FF 14 02 04 FD 2C 0A 13" },
        { "Singular,Paucal,Plural", "01 01 FF 14 02 04 FD 2C 0A 13" },
        { "Singular,Paucal,Plural", "01 01 FF 01 00 FE 24 01 13" },
        { "Singular,Dual,Trial,Plural", "21 01 FF 21 02 FF 24 03 04" },
        { "Singular,Paucal,Greater Paucal,Plural", "01 01 FF 01 00 FE 24 01 0A FF 24 0B 13" },
        { "Nullar,Singular,Dual,Sexal,Plural", "01 00 FF 01 01 FF 04 02 05 FF 01 06" },
        { "Nullar,Singular,Dual,Minority Plural,Plural,Plural Form for 100, 200, ...",
            "01 00 FF 01 01 FF 01 02 FF 24 03 0A FF 29 00" },
        { "Singular,Plural (consonant-ended),Plural (vowel-ended)",
            "03 01 FF 11 04 FE 11 06 FE 11 09" },
        { "Singular,Undecal (11),Plural", "01 01 FF 41 0B" },
    };
    // The size is derived from the array, so adding an expected row needs no other change here.
    // The check is an ASSERT because the loop indexes both tables with the same number and must
    // not run past the shorter one.
    const int rowCount = int(sizeof(expected) / sizeof(expected[0]));
    ASSERT_EQ(rowCount, pluralRuleTableSize());
    for (int row = 0; row < rowCount; ++row) {
        const PluralRuleEntry &entry = pluralRuleTable()[row];
        QStringList forms;
        // The list of names ends at a null pointer, so a row without that final null would send
        // this loop past its end.
        for (const char *const *name = entry.forms; *name; ++name)
            forms.append(QString::fromLatin1(*name));
        EXPECT_EQ(expected[row].forms, forms.join(QLatin1Char(',')).toStdString())
            << "row " << row + 1;
        EXPECT_EQ(expected[row].rules, hexBytes(entry).toStdString()) << "row " << row + 1;
        // Row 3, index 2, is the one row with a country list. In the other rows the pointer is
        // null, so code that reads countries has to test it first.
        EXPECT_EQ(row == 2, entry.countries != nullptr) << "row " << row + 1;
    }
}

// Qt 6 has merged or renamed several languages; a language value listed in two
// rows would make the later row unreachable for it. Only Portuguese is meant
// to be in two rows (any country, and Brazil).
TEST(PluralRules, EachLanguageInOneRowExceptPortuguese)
{
    // Maps each language to the index of the latest row seen with it, which lets a repeat be
    // reported together with the row that already has it.
    QHash<int, int> rowOfLanguage;
    for (int row = 0; row < pluralRuleTableSize(); ++row) {
        const PluralRuleEntry &entry = pluralRuleTable()[row];
        // QLocale::C ends a row's language list, so finding it in the first place means that the
        // row serves no language.
        ASSERT_NE(QLocale::C, entry.languages[0]) << "row " << row + 1 << " is empty";
        for (int j = 0; entry.languages[j] != QLocale::C; ++j) {
            const QLocale::Language language = entry.languages[j];
            // The test comes before the insert, since afterwards the language would be found every
            // time. For Portuguese the entry then moves from row 2 to row 3, so a third listing
            // would be reported against row 3 if it were another language.
            if (rowOfLanguage.contains(language)) {
                EXPECT_EQ(QLocale::Portuguese, language)
                    << QLocale::languageToString(language).toStdString() << " in rows "
                    << rowOfLanguage.value(language) + 1 << " and " << row + 1;
            }
            rowOfLanguage.insert(language, row);
        }
    }
}

// Every ISO 639 code of the table reaches its row through the language code
// of a catalogue. Qt 6 has no language for "bh" (Bihari) or "tw" (Twi), so
// those reach none and get one form, like the languages without a row.
TEST(PluralRules, EveryTableCodeReachesItsRow)
{
    struct Code {
        const char *code;
        int row;
    };
    // Row 0 stands for a miss. Plain "pt" and "pt_BR" are both listed because they must reach
    // different rows, 2 and 3; other codes go without a country and so rely on the entries that
    // accept any country.
    const Code codes[] = {
        { "om", 1 },
        { "hy", 1 },
        { "dz", 1 },
        { "bi", 1 },
        { "my", 1 },
        { "zh", 1 },
        { "fj", 1 },
        { "gn", 1 },
        { "hu", 1 },
        { "id", 1 },
        { "ja", 1 },
        { "jv", 1 },
        { "ko", 1 },
        { "ms", 1 },
        { "na", 1 },
        { "fa", 1 },
        { "su", 1 },
        { "th", 1 },
        { "bo", 1 },
        { "tr", 1 },
        { "vi", 1 },
        { "yo", 1 },
        { "za", 1 },

        { "ab", 2 },
        { "aa", 2 },
        { "af", 2 },
        { "sq", 2 },
        { "am", 2 },
        { "as", 2 },
        { "ay", 2 },
        { "az", 2 },
        { "ba", 2 },
        { "eu", 2 },
        { "bn", 2 },
        { "bh", 0 },
        { "bg", 2 },
        { "km", 2 },
        { "kw", 2 },
        { "co", 2 },
        { "da", 2 },
        { "nl", 2 },
        { "en", 2 },
        { "eo", 2 },
        { "et", 2 },
        { "fo", 2 },
        { "fi", 2 },
        { "fy", 2 },
        { "gl", 2 },
        { "ka", 2 },
        { "de", 2 },
        { "el", 2 },
        { "kl", 2 },
        { "gu", 2 },
        { "ha", 2 },
        { "he", 2 },
        { "hi", 2 },
        { "ia", 2 },
        { "ie", 2 },
        { "it", 2 },
        { "kn", 2 },
        { "ks", 2 },
        { "kk", 2 },
        { "rw", 2 },
        { "ky", 2 },
        { "ku", 2 },
        { "rn", 2 },
        { "lo", 2 },
        { "la", 2 },
        { "ln", 2 },
        { "mg", 2 },
        { "ml", 2 },
        { "mr", 2 },
        { "mn", 2 },
        { "ne", 2 },
        { "nb", 2 },
        { "nn", 2 },
        { "oc", 2 },
        { "or", 2 },
        { "ps", 2 },
        { "pt", 2 },
        { "pa", 2 },
        { "qu", 2 },
        { "rm", 2 },
        { "st", 2 },
        { "tn", 2 },
        { "sn", 2 },
        { "sd", 2 },
        { "si", 2 },
        { "ss", 2 },
        { "so", 2 },
        { "es", 2 },
        { "sw", 2 },
        { "sv", 2 },
        { "tg", 2 },
        { "ta", 2 },
        { "tt", 2 },
        { "te", 2 },
        { "to", 2 },
        { "ts", 2 },
        { "tk", 2 },
        { "tw", 0 },
        { "ug", 2 },
        { "uz", 2 },
        { "vo", 2 },
        { "wo", 2 },
        { "xh", 2 },
        { "yi", 2 },
        { "zu", 2 },

        { "br", 3 },
        { "fr", 3 },
        { "pt_BR", 3 },
        { "ti", 3 },
        { "lv", 4 },
        { "is", 5 },
        { "dv", 6 },
        { "gd", 6 },
        { "iu", 6 },
        { "ik", 6 },
        { "ga", 6 },
        { "gv", 6 },
        { "mi", 6 },
        { "sm", 6 },
        { "sa", 6 },
        { "sk", 7 },
        { "cs", 7 },
        { "mk", 8 },
        { "lt", 9 },
        { "bs", 10 },
        { "be", 10 },
        { "hr", 10 },
        { "ru", 10 },
        { "sr", 10 },
        { "sh", 10 },
        { "uk", 10 },
        { "pl", 11 },
        { "mo", 12 },
        { "ro", 12 },
        { "sl", 13 },
        { "mt", 14 },
        { "cy", 15 },
        { "ar", 16 },
        { "tl", 17 },
        { "ca", 18 },

        // Languages the table does not list.
        { "sg", 0 },
        { "ur", 0 },
        { "ak", 0 },
    };
    // A mismatch does not stop the loop, so one run lists each code that reaches the wrong row,
    // labelled with the code itself.
    for (const Code &code : codes)
        EXPECT_EQ(code.row, rowForCode(QString::fromLatin1(code.code))) << code.code;
}

TEST(PluralRules, CountryFallsBackToAnyCountry)
{
    struct Code {
        const char *code;
        int row;
    };
    // An exact country match goes before an entry for any country: "pt_BR" must reach row 3
    // although row 2, which comes earlier, accepts Portuguese from anywhere. "pt_AO" has no entry
    // of its own and falls back to row 2. "fr_CA" and "ti_ER" show that the fallback also works
    // inside row 3, the row that has a country list.
    const Code codes[] = {
        { "pt_BR", 3 },
        { "pt_PT", 2 },
        { "pt", 2 },
        { "fr_CA", 3 },
        { "fr_FR", 3 },
        { "de_AT", 2 },
        { "de_DE", 2 },
        { "ay_BO", 2 },
        { "sm_WS", 6 },
        { "ru_UA", 10 },
        { "ti_ER", 3 },
        { "pt_AO", 2 },
    };
    for (const Code &code : codes)
        EXPECT_EQ(code.row, rowForCode(QString::fromLatin1(code.code))) << code.code;
}

TEST(PluralRules, FindPluralFormsReplacesOrKeepsTheNames)
{
    // The field found is the expected return value, and forms is the list expected afterwards,
    // joined by commas.
    struct Lookup {
        QLocale::Language language;
        QLocale::Territory country;
        bool found;
        const char *forms;
    };
    // Both Portuguese lookups expect the same names, so this test cannot tell row 2 from row 3;
    // the country test above does that by row number. The misses include a language with a
    // country, and QLocale::C, which must not match although each row's language list ends with
    // it.
    const Lookup lookups[] = {
        { QLocale::German, QLocale::AnyTerritory, true, "Singular,Plural" },
        { QLocale::German, QLocale::Austria, true, "Singular,Plural" },
        { QLocale::Japanese, QLocale::AnyTerritory, true, "Universal Form" },
        { QLocale::Welsh, QLocale::AnyTerritory, true, "Nullar,Singular,Dual,Sexal,Plural" },
        { QLocale::Arabic, QLocale::AnyTerritory, true,
            "Nullar,Singular,Dual,Minority Plural,Plural,Plural Form for 100, 200, ..." },
        { QLocale::Portuguese, QLocale::Brazil, true, "Singular,Plural" },
        { QLocale::Portuguese, QLocale::Portugal, true, "Singular,Plural" },
        { QLocale::Czech, QLocale::AnyTerritory, true, "Singular,Paucal,Plural" },
        { QLocale::Slovak, QLocale::AnyTerritory, true, "Singular,Paucal,Plural" },
        { QLocale::Slovenian, QLocale::AnyTerritory, true, "Singular,Dual,Trial,Plural" },
        { QLocale::Urdu, QLocale::AnyTerritory, false, "untouched" },
        { QLocale::Akan, QLocale::AnyTerritory, false, "untouched" },
        { QLocale::Urdu, QLocale::Pakistan, false, "untouched" },
        { QLocale::C, QLocale::AnyTerritory, false, "untouched" },
        { QLocale::AnyLanguage, QLocale::AnyTerritory, false, "untouched" },
    };
    for (const Lookup &lookup : lookups) {
        // The list starts with one entry so that both outcomes can be seen. On a hit it must be
        // replaced, not extended: German gives "Singular,Plural" and not
        // "untouched,Singular,Plural". On a miss the entry must still be there, so a caller's
        // earlier names survive a failed lookup.
        QStringList forms = { QStringLiteral("untouched") };
        const bool found = findPluralForms(lookup.language, lookup.country, &forms);
        // Names both language and country in the failure text, since several lookups share a
        // language and differ in the country alone.
        const std::string name = QLocale::languageToString(lookup.language).toStdString() + "/"
            + QLocale::territoryToString(lookup.country).toStdString();
        EXPECT_EQ(lookup.found, found) << name;
        EXPECT_EQ(lookup.forms, forms.join(QLatin1Char(',')).toStdString()) << name;
    }
}
