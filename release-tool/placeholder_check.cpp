// SPDX-License-Identifier: Apache-2.0
// Finding and comparing the placeholders of source texts and translations.
#include "release-tool/placeholder_check.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "formats/phm/compiled_message_selection.h"

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isConversion(QChar c)
{
    return QLatin1String("bcdeEfFgGhHosuxX").contains(c);
}

// The length of the printf conversion that starts with the "%" at text[at],
// or 0 when there is none.
qsizetype printfLength(QStringView text, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype size = text.size();
    // An argument number: digits (not starting with 0) and "$".
    if (i < size && isDigit(text[i]) && text[i] != QLatin1Char('0')) {
        qsizetype j = i;
        while (j < size && isDigit(text[j]))
            ++j;
        if (j < size && text[j] == QLatin1Char('$'))
            i = j + 1;
    }
    // Flags; "'" takes the padding character that follows it. A space is
    // no flag here: "50 % de" is a French percentage, not "% d".
    while (i < size) {
        if (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')
            || text[i] == QLatin1Char('0'))
            ++i;
        else if (text[i] == QLatin1Char('\'') && i + 1 < size)
            i += 2;
        else
            break;
    }
    while (i < size && isDigit(text[i]))
        ++i;
    if (i < size && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < size && isDigit(text[i]))
            ++i;
    }
    return i < size && isConversion(text[i]) ? i + 1 - at : 0;
}

// The length of "%1" to "%99" at text[at], or 0.
qsizetype numberedLength(QStringView text, qsizetype at)
{
    const qsizetype size = text.size();
    if (at + 1 >= size || !isDigit(text[at + 1]) || text[at + 1] == QLatin1Char('0'))
        return 0;
    return at + 2 < size && isDigit(text[at + 2]) ? 3 : 2;
}

// Conversions that take the same kind of value, as msgfmt -c groups them.
char conversionKind(QChar conversion)
{
    if (QLatin1String("bdouxX").contains(conversion))
        return 'i';
    if (QLatin1String("eEfFgGhH").contains(conversion))
        return 'f';
    return char(conversion.unicode()); // 'c' or 's'
}

// What has to be the same in source text and translation: "%1" and "%n" as
// they stand, a printf conversion as the argument it takes and the kind of
// value ("2:i"); unnumbered conversions take arguments 1, 2 ... in order.
QStringList placeholderKeys(QStringView text)
{
    QStringList keys;
    int nextArgument = 1;
    for (const QString &placeholder : placeholdersOf(text)) {
        const QChar last = placeholder.back();
        if (placeholder == QLatin1String("%n") || !isConversion(last)) {
            keys.append(placeholder);
            continue;
        }
        const qsizetype dollar = placeholder.indexOf(QLatin1Char('$'));
        const int argument
            = dollar > 0 ? QStringView(placeholder).mid(1, dollar - 1).toInt() : nextArgument++;
        keys.append(
            QString::number(argument) + QLatin1Char(':') + QLatin1Char(conversionKind(last)));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

QString describe(const QString &text)
{
    const QStringList placeholders = placeholdersOf(text);
    return QStringLiteral("\"%1\" (%2)")
        .arg(text,
            placeholders.isEmpty() ? QStringLiteral("no placeholders")
                                   : QStringLiteral("placeholders ") + placeholders.join(' '));
}

QString locationOf(const CatalogMessage &message)
{
    // One arg() call: a second one would take a "%2" in the file name for
    // its own marker.
    if (!message.fileName().isEmpty())
        return QStringLiteral("%1:%2").arg(
            message.fileName(), QString::number(message.lineNumber()));
    return QStringLiteral("context '%1'").arg(message.context());
}

} // namespace

QStringList placeholdersOf(QStringView text)
{
    QStringList placeholders;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%') || i + 1 == text.size())
            continue;
        if (text[i + 1] == QLatin1Char('%')) {
            ++i;
            continue;
        }
        qsizetype length = text[i + 1] == QLatin1Char('n') ? 2 : printfLength(text, i);
        if (length == 0)
            length = numberedLength(text, i);
        if (length > 0) {
            placeholders.append(text.mid(i, length).toString());
            i += length - 1;
        }
    }
    return placeholders;
}

bool keepsPlaceholders(QStringView sourceText, QStringView translation)
{
    return placeholderKeys(sourceText) == placeholderKeys(translation);
}

int warnPlaceholderMismatches(
    const MessageCatalog &catalog, const QString &tsFileName, const ReleaseSettings &settings)
{
    int mismatches = 0;
    for (const CatalogMessage &message : catalog.messages()) {
        if (!isWritten(chooseCompiledMessage(message, settings.ignoreUnfinished)))
            continue;
        const QStringList forms = settings.phpArray && message.isPlural()
            ? message.translations()
            : QStringList(message.translation());
        for (const QString &translation : forms) {
            // An empty translation shows the source text.
            if (translation.isEmpty() || keepsPlaceholders(message.sourceText(), translation))
                continue;
            ++mismatches;
            printWarning(QStringLiteral("phrasebake warning: %1: %2: the translation does not "
                                        "keep the placeholders of its source text\n"
                                        "    source text: %3\n"
                                        "    translation: %4\n")
                             .arg(tsFileName, locationOf(message), describe(message.sourceText()),
                                 describe(translation)));
        }
    }
    return mismatches;
}

bool checkPlaceholders(const QStringList &tsFileNames, const ReleaseSettings &settings)
{
    int mismatches = 0;
    for (const QString &fileName : tsFileNames) {
        MessageCatalog catalog;
        CatalogIoOptions options;
        if (catalog.load(fileName, options, QStringLiteral("auto")))
            mismatches += warnPlaceholderMismatches(catalog, fileName, settings);
    }
    if (settings.placeholderCheck == PlaceholderCheck::Error && mismatches > 0) {
        printWarning(QStringLiteral("phrasebake error: %1 translation(s) do not keep the "
                                    "placeholders of their source texts; nothing is written\n")
                         .arg(mismatches));
        return false;
    }
    return true;
}
