// SPDX-License-Identifier: Apache-2.0
// The target language guessed from a TS file name.
#include "update-tool/language_from_file_name.h"

#include "catalog/message_catalog.h"
#include "catalog/plural_rules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool isKnownLanguage(const QString &code)
{
    QLocale::Language language;
    QLocale::Territory territory;
    MessageCatalog::splitLanguageCode(code, &language, &territory);
    if (language == QLocale::C || findPluralRuleRow(language, territory) < 0)
        return false;
    // A region the locale data does not know names no territory.
    const qsizetype underscore = code.indexOf(QLatin1Char('_'));
    return underscore < 0
        || QLocale::codeToTerritory(QStringView(code).mid(underscore + 1)) != QLocale::AnyTerritory;
}

} // namespace

QString languageFromFileName(const QString &fileName)
{
    // Two or three lower-case letters (ISO 639), then maybe "_" or "-" and
    // two capitals or three digits (ISO 3166, UN M.49), at the end of the
    // base name and after a separator or at its start. The part before a
    // lower-case code is kept to see whether the two read as language and
    // region.
    const QRegularExpression pattern(QStringLiteral(
        "(?:^|[._-])(?:([a-z]{2,3})[_-])?([a-z]{2,3})(?:[_-]([A-Z]{2}|[0-9]{3}))?$"));
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QRegularExpressionMatch match = pattern.match(dot >= 0 ? name.left(dot) : name);
    if (!match.hasMatch())
        return QString();
    QString code = match.captured(2);
    if (match.hasCaptured(3)) {
        code += QLatin1Char('_') + match.captured(3);
    } else if (match.hasCaptured(1)) {
        // "pt-br" and "my_de" could be a language with a region written in
        // lower case or a name ending in a language: no guess.
        const QString asRegion = match.captured(1) + QLatin1Char('_') + code.toUpper();
        if (isKnownLanguage(match.captured(1)) && isKnownLanguage(asRegion))
            return QString();
    }
    return isKnownLanguage(code) ? code : QString();
}
