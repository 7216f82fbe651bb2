// The table of plural forms per language: how many grammatical number forms a
// plural message carries in a language, and their names.
#pragma once

#include <QLocale>
#include <QStringList>

struct PluralRuleEntry {
    const unsigned char *rules; // compact rule byte code; kept, never interpreted
    int ruleLength;
    const char *const *forms;           // names of the forms, ending with nullptr
    const QLocale::Language *languages; // ends with QLocale::C
    const QLocale::Territory *countries; // parallel to languages, or nullptr
};

// The rows of the table, in the order that decides between rows.
const PluralRuleEntry *pluralRuleTable();
int pluralRuleTableSize();

// True when a row serves the language (first with the country, then with any
// country); the names are then replaced by the row's form names. False leaves
// the names as they were.
bool findPluralForms(QLocale::Language language, QLocale::Territory country, QStringList *forms);
