// SPDX-License-Identifier: Apache-2.0
// The shared rules of the PO mapping.
#include "formats/po/po_mapping.h"

#include "catalog/message_catalog.h"
#include "catalog/plural_rules.h"

// Shared helpers that derive PO text from catalogue values: the msgctxt of a message and the
// Plural-Forms rule of a language, plus the test for header fields that the mapping handles by
// name.
QString poMessageContext(const QString &context, const QString &comment)
{
    if (comment.isEmpty())
        return context;
    return context + QLatin1Char('|') + comment;
}

bool isMappedHeaderField(const QString &name)
{
    // Compared with case, so "language" counts as unmapped.
    static const char *const names[] = { "Language", "MIME-Version", "Content-Type",
        "Content-Transfer-Encoding", "Plural-Forms", "X-Source-Language" };
    for (const char *mapped : names) {
        if (name == QLatin1String(mapped))
            return true;
    }
    return false;
}

QString poPluralForms(const QString &languageCode)
{
    QLocale::Language language;
    QLocale::Territory country;
    MessageCatalog::splitLanguageCode(languageCode, &language, &country);
    // QLocale::C counts as no language and skips the lookup.
    const int row = language == QLocale::C ? -1 : findPluralRuleRow(language, country);
    if (row < 0)
        return QStringLiteral("nplurals=1; plural=0;");
    const PluralRuleEntry &entry = pluralRuleTable()[row];
    // The forms end with a null pointer; two entries before it give "nplurals=2".
    int count = 0;
    while (entry.forms[count] != nullptr)
        ++count;
    return QStringLiteral("nplurals=%1; plural=%2;").arg(count).arg(QLatin1String(entry.selection));
}
