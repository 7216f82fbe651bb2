// SPDX-License-Identifier: Apache-2.0
// The plural-form rule table as constant data, and its lookup.
//
// The rows keep the language groups and order of the classic Qt 4 table; the
// values are written with Qt 6 names (Oromo for Afan, Dzongkha for Bhutani,
// Khmer for Cambodian, Filipino for Tagalog, ...). Where Qt 6 merged two old
// languages into one value (Moldavian into Romanian, SerboCroatian into
// Serbian) the row lists the value once. Twi is left out: Qt 6 has no language
// for "tw", and folding it into Akan would give Akan two forms where the table
// gives it none.
#include "catalog/plural_rules.h"

namespace {

const unsigned char ruleRow2[] = { 0x01, 0x01 };
const unsigned char ruleRow3[] = { 0x03, 0x01 };
const unsigned char ruleRow4[] = { 0x11, 0x01, 0xFD, 0x29, 0x0B, 0xFF, 0x09, 0x00 };
const unsigned char ruleRow5[] = { 0x11, 0x01, 0xFD, 0x29, 0x0B };
const unsigned char ruleRow6[] = { 0x01, 0x01, 0xFF, 0x01, 0x02 };
const unsigned char ruleRow7[] = { 0x01, 0x01, 0xFF, 0x04, 0x02, 0x04 };
const unsigned char ruleRow8[] = { 0x11, 0x01, 0xFF, 0x11, 0x02 };
const unsigned char ruleRow9[]
    = { 0x11, 0x01, 0xFD, 0x29, 0x0B, 0xFF, 0x19, 0x00, 0xFD, 0x2C, 0x0A, 0x13 };
const unsigned char ruleRow10[]
    = { 0x11, 0x01, 0xFD, 0x29, 0x0B, 0xFF, 0x14, 0x02, 0x04, 0xFD, 0x2C, 0x0A, 0x13 };
const unsigned char ruleRow11[] = { 0x01, 0x01, 0xFF, 0x14, 0x02, 0x04, 0xFD, 0x2C, 0x0A, 0x13 };
const unsigned char ruleRow12[] = { 0x01, 0x01, 0xFF, 0x01, 0x00, 0xFE, 0x24, 0x01, 0x13 };
const unsigned char ruleRow13[] = { 0x21, 0x01, 0xFF, 0x21, 0x02, 0xFF, 0x24, 0x03, 0x04 };
const unsigned char ruleRow14[]
    = { 0x01, 0x01, 0xFF, 0x01, 0x00, 0xFE, 0x24, 0x01, 0x0A, 0xFF, 0x24, 0x0B, 0x13 };
const unsigned char ruleRow15[]
    = { 0x01, 0x00, 0xFF, 0x01, 0x01, 0xFF, 0x04, 0x02, 0x05, 0xFF, 0x01, 0x06 };
const unsigned char ruleRow16[]
    = { 0x01, 0x00, 0xFF, 0x01, 0x01, 0xFF, 0x01, 0x02, 0xFF, 0x24, 0x03, 0x0A, 0xFF, 0x29, 0x00 };
const unsigned char ruleRow17[]
    = { 0x03, 0x01, 0xFF, 0x11, 0x04, 0xFE, 0x11, 0x06, 0xFE, 0x11, 0x09 };
const unsigned char ruleRow18[] = { 0x01, 0x01, 0xFF, 0x41, 0x0B };

const char *const universalForms[] = { "Universal Form", nullptr };
const char *const singularPluralForms[] = { "Singular", "Plural", nullptr };
const char *const nullarForms[] = { "Singular", "Plural", "Nullar", nullptr };
const char *const dualForms[] = { "Singular", "Dual", "Plural", nullptr };
const char *const paucalForms[] = { "Singular", "Paucal", "Plural", nullptr };
const char *const trialForms[] = { "Singular", "Dual", "Trial", "Plural", nullptr };
const char *const greaterPaucalForms[]
    = { "Singular", "Paucal", "Greater Paucal", "Plural", nullptr };
const char *const welshForms[] = { "Nullar", "Singular", "Dual", "Sexal", "Plural", nullptr };
const char *const arabicForms[] = { "Nullar", "Singular", "Dual", "Minority Plural", "Plural",
    "Plural Form for 100, 200, ...", nullptr };
const char *const filipinoForms[]
    = { "Singular", "Plural (consonant-ended)", "Plural (vowel-ended)", nullptr };
const char *const catalanForms[] = { "Singular", "Undecal (11)", "Plural", nullptr };

const QLocale::Language row1Languages[] = { QLocale::Oromo, QLocale::Armenian, QLocale::Dzongkha,
    QLocale::Bislama, QLocale::Burmese, QLocale::Chinese, QLocale::Fijian, QLocale::Guarani,
    QLocale::Hungarian, QLocale::Indonesian, QLocale::Japanese, QLocale::Javanese, QLocale::Korean,
    QLocale::Malay, QLocale::NauruLanguage, QLocale::Persian, QLocale::Sundanese, QLocale::Thai,
    QLocale::Tibetan, QLocale::Turkish, QLocale::Vietnamese, QLocale::Yoruba, QLocale::Zhuang,
    QLocale::C };

// Bihari ("bh") has no Qt 6 value, Twi ("tw") see above.
const QLocale::Language row2Languages[] = { QLocale::Abkhazian, QLocale::Afar, QLocale::Afrikaans,
    QLocale::Albanian, QLocale::Amharic, QLocale::Assamese, QLocale::Aymara, QLocale::Azerbaijani,
    QLocale::Bashkir, QLocale::Basque, QLocale::Bangla, QLocale::Bulgarian, QLocale::Khmer,
    QLocale::Cornish, QLocale::Corsican, QLocale::Danish, QLocale::Dutch, QLocale::English,
    QLocale::Esperanto, QLocale::Estonian, QLocale::Faroese, QLocale::Finnish,
    QLocale::WesternFrisian, QLocale::Galician, QLocale::Georgian, QLocale::German, QLocale::Greek,
    QLocale::Kalaallisut, QLocale::Gujarati, QLocale::Hausa, QLocale::Hebrew, QLocale::Hindi,
    QLocale::Interlingua, QLocale::Interlingue, QLocale::Italian, QLocale::Kannada,
    QLocale::Kashmiri, QLocale::Kazakh, QLocale::Kinyarwanda, QLocale::Kyrgyz, QLocale::Kurdish,
    QLocale::Rundi, QLocale::Lao, QLocale::Latin, QLocale::Lingala, QLocale::Malagasy,
    QLocale::Malayalam, QLocale::Marathi, QLocale::Mongolian, QLocale::Nepali,
    QLocale::NorwegianBokmal, QLocale::NorwegianNynorsk, QLocale::Occitan, QLocale::Odia,
    QLocale::Pashto, QLocale::Portuguese, QLocale::Punjabi, QLocale::Quechua, QLocale::Romansh,
    QLocale::SouthernSotho, QLocale::Tswana, QLocale::Shona, QLocale::Sindhi, QLocale::Sinhala,
    QLocale::Swati, QLocale::Somali, QLocale::Spanish, QLocale::Swahili, QLocale::Swedish,
    QLocale::Tajik, QLocale::Tamil, QLocale::Tatar, QLocale::Telugu, QLocale::Tongan,
    QLocale::Tsonga, QLocale::Turkmen, QLocale::Uyghur, QLocale::Uzbek, QLocale::Volapuk,
    QLocale::Wolof, QLocale::Xhosa, QLocale::Yiddish, QLocale::Zulu, QLocale::C };

const QLocale::Language row3Languages[]
    = { QLocale::Breton, QLocale::French, QLocale::Portuguese, QLocale::Tigrinya, QLocale::C };
const QLocale::Territory row3Countries[] = { QLocale::AnyTerritory, QLocale::AnyTerritory,
    QLocale::Brazil, QLocale::AnyTerritory, QLocale::AnyTerritory };

const QLocale::Language row4Languages[] = { QLocale::Latvian, QLocale::C };
const QLocale::Language row5Languages[] = { QLocale::Icelandic, QLocale::C };
const QLocale::Language row6Languages[]
    = { QLocale::Divehi, QLocale::Gaelic, QLocale::Inuktitut, QLocale::Inupiaq, QLocale::Irish,
          QLocale::Manx, QLocale::Maori, QLocale::Samoan, QLocale::Sanskrit, QLocale::C };
const QLocale::Language row7Languages[] = { QLocale::Slovak, QLocale::Czech, QLocale::C };
const QLocale::Language row8Languages[] = { QLocale::Macedonian, QLocale::C };
const QLocale::Language row9Languages[] = { QLocale::Lithuanian, QLocale::C };
// "sh" (SerboCroatian) is Serbian in Qt 6.
const QLocale::Language row10Languages[] = { QLocale::Bosnian, QLocale::Belarusian,
    QLocale::Croatian, QLocale::Russian, QLocale::Serbian, QLocale::Ukrainian, QLocale::C };
const QLocale::Language row11Languages[] = { QLocale::Polish, QLocale::C };
// "mo" (Moldavian) is Romanian in Qt 6.
const QLocale::Language row12Languages[] = { QLocale::Romanian, QLocale::C };
const QLocale::Language row13Languages[] = { QLocale::Slovenian, QLocale::C };
const QLocale::Language row14Languages[] = { QLocale::Maltese, QLocale::C };
const QLocale::Language row15Languages[] = { QLocale::Welsh, QLocale::C };
const QLocale::Language row16Languages[] = { QLocale::Arabic, QLocale::C };
// "tl" (Tagalog) is Filipino in Qt 6.
const QLocale::Language row17Languages[] = { QLocale::Filipino, QLocale::C };
const QLocale::Language row18Languages[] = { QLocale::Catalan, QLocale::C };

#define PHRASE_RULES(bytes) bytes, int(sizeof(bytes))

const PluralRuleEntry table[] = {
    { nullptr, 0, universalForms, row1Languages, nullptr, "ja", "0" },
    { PHRASE_RULES(ruleRow2), singularPluralForms, row2Languages, nullptr, "en", "n == 1 ? 0 : 1" },
    { PHRASE_RULES(ruleRow3), singularPluralForms, row3Languages, row3Countries, "fr",
        "n <= 1 ? 0 : 1" },
    { PHRASE_RULES(ruleRow4), nullarForms, row4Languages, nullptr, "lv",
        // The nullar form is for zero only.
        "(n % 10 == 1 && n % 100 != 11) ? 0 : (n != 0 ? 1 : 2)" },
    { PHRASE_RULES(ruleRow5), singularPluralForms, row5Languages, nullptr, "is",
        "(n % 10 == 1 && n % 100 != 11) ? 0 : 1" },
    { PHRASE_RULES(ruleRow6), dualForms, row6Languages, nullptr, "ga",
        "n == 1 ? 0 : (n == 2 ? 1 : 2)" },
    { PHRASE_RULES(ruleRow7), paucalForms, row7Languages, nullptr, "cs",
        "n == 1 ? 0 : ((n >= 2 && n <= 4) ? 1 : 2)" },
    { PHRASE_RULES(ruleRow8), dualForms, row8Languages, nullptr, "mk",
        // Singular and dual follow the last digit, except 11 and 12, whose words
        // do not end in "one" and "two".
        "(n % 10 == 1 && n % 100 != 11) ? 0 : ((n % 10 == 2 && n % 100 != 12) ? 1 : 2)" },
    { PHRASE_RULES(ruleRow9), paucalForms, row9Languages, nullptr, "lt",
        "(n % 10 == 1 && n % 100 != 11) ? 0"
        " : ((n % 10 >= 2 && (n % 100 < 11 || n % 100 > 19)) ? 1 : 2)" },
    { PHRASE_RULES(ruleRow10), dualForms, row10Languages, nullptr, "ru",
        "(n % 10 == 1 && n % 100 != 11) ? 0"
        " : ((n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) ? 1 : 2)" },
    { PHRASE_RULES(ruleRow11), paucalForms, row11Languages, nullptr, "pl",
        "n == 1 ? 0 : ((n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) ? 1 : 2)" },
    { PHRASE_RULES(ruleRow12), paucalForms, row12Languages, nullptr, "ro",
        "n == 1 ? 0 : ((n == 0 || (n % 100 >= 1 && n % 100 <= 19)) ? 1 : 2)" },
    { PHRASE_RULES(ruleRow13), trialForms, row13Languages, nullptr, "sl",
        "n % 100 == 1 ? 0 : (n % 100 == 2 ? 1 : ((n % 100 == 3 || n % 100 == 4) ? 2 : 3))" },
    { PHRASE_RULES(ruleRow14), greaterPaucalForms, row14Languages, nullptr, "mt",
        // CLDR's four forms before it split off the dual.
        "n == 1 ? 0 : ((n == 0 || (n % 100 >= 2 && n % 100 <= 10)) ? 1"
        " : ((n % 100 >= 11 && n % 100 <= 19) ? 2 : 3))" },
    { PHRASE_RULES(ruleRow15), welshForms, row15Languages, nullptr, "cy",
        // CLDR's zero, one, two and many (6); its few (3) has no form of its
        // own here and takes the plural.
        "n == 0 ? 0 : (n == 1 ? 1 : (n == 2 ? 2 : (n == 6 ? 3 : 4)))" },
    { PHRASE_RULES(ruleRow16), arabicForms, row16Languages, nullptr, "ar",
        // CLDR: few for 3 to 10 and many for 11 to 99 in the last two digits;
        // 100, 101, 102, 200, ... take the last form.
        "n == 0 ? 0 : (n == 1 ? 1 : (n == 2 ? 2"
        " : ((n % 100 >= 3 && n % 100 <= 10) ? 3 : (n % 100 >= 11 ? 4 : 5))))" },
    { PHRASE_RULES(ruleRow17), filipinoForms, row17Languages, nullptr, "tl",
        // The linker after the number: numbers whose word ends in a consonant
        // (apat, anim, siyam: last digit 4, 6, 9) take "na".
        "n == 1 ? 0 : ((n % 10 == 4 || n % 10 == 6 || n % 10 == 9) ? 1 : 2)" },
    { PHRASE_RULES(ruleRow18), catalanForms, row18Languages, nullptr, "ca",
        // Numbers said beginning with "onze" (11, 11 000 to 11 999, ...) take
        // the elided article, like 1.
        "n == 1 ? 0 : ((n == 11 || (n >= 11000 && n <= 11999)"
        " || (n >= 11000000 && n <= 11999999) || (n >= 11000000000 && n <= 11999999999)"
        " || (n >= 11000000000000 && n <= 11999999999999)"
        " || (n >= 11000000000000000 && n <= 11999999999999999)) ? 1 : 2)" },
};

#undef PHRASE_RULES

const int tableSize = int(sizeof(table) / sizeof(table[0]));

// One pass over the table. Rows without countries serve only requests for any
// country; row 3's entries serve exactly the country they name.
int findRow(QLocale::Language language, QLocale::Territory country)
{
    for (int row = 0; row < tableSize; ++row) {
        const PluralRuleEntry &entry = table[row];
        for (int j = 0; entry.languages[j] != QLocale::C; ++j) {
            if (entry.languages[j] != language)
                continue;
            const QLocale::Territory wanted
                = entry.countries ? entry.countries[j] : QLocale::AnyTerritory;
            if (wanted == country)
                return row;
        }
    }
    return -1;
}

} // namespace

const PluralRuleEntry *pluralRuleTable()
{
    return table;
}

int pluralRuleTableSize()
{
    return tableSize;
}

int findPluralRuleRow(QLocale::Language language, QLocale::Territory country)
{
    const int row = findRow(language, country);
    if (row >= 0 || country == QLocale::AnyTerritory)
        return row;
    return findRow(language, QLocale::AnyTerritory);
}

PluralSelection pluralSelection(const PluralRuleEntry &entry)
{
    PluralSelection selection;
    selection.parse(entry.selection, nullptr);
    return selection;
}

bool findPluralForms(QLocale::Language language, QLocale::Territory country, QStringList *forms)
{
    const int row = findPluralRuleRow(language, country);
    if (row < 0)
        return false;
    forms->clear();
    for (const char *const *name = table[row].forms; *name; ++name)
        forms->append(QString::fromLatin1(*name));
    return true;
}
