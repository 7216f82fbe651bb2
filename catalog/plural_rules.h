// SPDX-License-Identifier: Apache-2.0
// The table of plural forms per language: how many grammatical number forms a
// plural message carries in a language, their names, and the rule that picks
// the form for a count.
//
// Each row's selection rule is written from the published plural rules of its
// languages (CLDR, and the grammars where CLDR has no such form), as an
// expression over n that PluralSelection evaluates and that the PHP runtime
// uses as it stands (runtime/php/src/PluralRules.php is generated from this
// table). Its value is the index of a form in the order of the row's form
// names. The rule key names the rule in compiled translation files; it is the
// code of one language the row serves.
//
// Languages are Qt 6 QLocale::Language values, chosen so that each row serves
// the languages whose ISO 639 codes it was written for (QLocale::codeToLanguage
// of the code gives the value). Qt 6 knows no language for the codes "bh"
// (Bihari) and "tw" (Twi), so those have no entry; "sh" and "mo" are Serbian
// and Romanian in Qt 6 and reach the rows of those languages.
#pragma once

#include "catalog/plural_selection.h"

#include <QLocale>
#include <QStringList>

struct PluralRuleEntry {
    const unsigned char *rules; // compact rule byte code; kept, never interpreted
    int ruleLength;
    const char *const *forms; // names of the forms, ending with nullptr
    const QLocale::Language *languages; // ends with QLocale::C
    const QLocale::Territory *countries; // parallel to languages, or nullptr
    const char *ruleKey; // unique in the table; letters only
    const char *selection; // the selection rule, see PluralSelection
};

// The rows of the table, in the order that decides between rows.
const PluralRuleEntry *pluralRuleTable();
int pluralRuleTableSize();

// Index of the row that serves the language, first with the country asked for,
// then with any country; -1 when no row serves it.
int findPluralRuleRow(QLocale::Language language, QLocale::Territory country);

// True when a row serves the language (first with the country, then with any
// country); the names are then replaced by the row's form names. False leaves
// the names as they were.
bool findPluralForms(QLocale::Language language, QLocale::Territory country, QStringList *forms);

// The row's selection rule, parsed (every rule of the table parses; a test
// makes sure).
PluralSelection pluralSelection(const PluralRuleEntry &entry);
