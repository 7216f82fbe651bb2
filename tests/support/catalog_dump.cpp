// SPDX-License-Identifier: Apache-2.0
// Text dumps of messages and catalogues for tests.
#include "tests/support/catalog_dump.h"

#include <QStringList>

namespace {

// Turns messages and catalogues into plain text that tests compare as strings. dumpMessages joins
// the dumpMessage lines in catalogue order; dumpMessage takes the state's word from stateName and
// the extras from dumpExtras, which dumpAttributes uses as well. Nothing is escaped, so a "|" or
// "," inside a value looks the same as a separator. The wording and the order of fields are what
// expectations are compared with, so changing them changes those results.
QString stateName(MessageState state)
{
    switch (state) {
    case MessageState::Unfinished:
        return QStringLiteral("unfinished");
    case MessageState::Finished:
        return QStringLiteral("finished");
    case MessageState::Obsolete:
        return QStringLiteral("obsolete");
    }
    // Reached by a value outside the three enumerators, such as one cast from a number: 7 gives
    // "state7" instead of an empty field.
    return QStringLiteral("state%1").arg(int(state));
}

QString dumpExtras(const ExtraMap &extras)
{
    // Two extras a=1 and b=2 give "{a=1,b=2}"; an empty map gives "{}", which dumpAttributes
    // prints while dumpMessage leaves the field out.
    QStringList parts;
    for (auto it = extras.cbegin(); it != extras.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + it.value());
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

QString dumpMessage(const CatalogMessage &message)
{
    QStringList locations;
    for (const SourceLocation &location : message.allLocations())
        locations.append(
            location.fileName + QLatin1Char(':') + QString::number(location.lineNumber));
    // These six fields are written even when empty, so their positions stay fixed. A message with
    // no translations and one with a single empty translation both show "[]".
    QString line = message.context() + QLatin1Char('|') + message.sourceText() + QLatin1Char('|')
        + message.comment() + QLatin1Char('|') + stateName(message.type()) + QLatin1Char('|')
        + QLatin1Char('[') + message.translations().join(QLatin1Char(',')) + QLatin1Char(']')
        + QLatin1Char('|') + locations.join(QLatin1Char(' '));
    // Appends to line through the reference. An empty value adds nothing, so an unset field and an
    // empty one look alike in the dump.
    auto addField = [&line](const char *name, const QString &value) {
        if (!value.isEmpty())
            line += QLatin1Char(' ') + QLatin1String(name) + QLatin1Char('=') + value;
    };
    addField("id", message.id());
    addField("old", message.oldSourceText());
    addField("oldcomment", message.oldComment());
    addField("extracomment", message.extraComment());
    addField("translatorcomment", message.translatorComment());
    addField("userdata", message.userData());
    if (!message.extras().isEmpty())
        line += QStringLiteral(" extras=") + dumpExtras(message.extras());
    if (message.isPlural())
        line += QStringLiteral(" plural");
    if (message.isUtf8())
        line += QStringLiteral(" utf8");
    if (message.isAlsoNonUtf8())
        line += QStringLiteral(" alsononutf8");
    return line;
}

QString dumpMessages(const MessageCatalog &catalog)
{
    QString text;
    for (const CatalogMessage &message : catalog.messages())
        text += dumpMessage(message) + QLatin1Char('\n');
    return text;
}

QString dumpAttributes(const MessageCatalog &catalog)
{
    // The arg call with several strings fills the markers in one pass, so a "%2" inside a language
    // name would stay as it is. The location style appears as its enumerator's number.
    return QStringLiteral("target=%1 source=%2 codec=%3 locations=%4 extras=%5")
        .arg(catalog.targetLanguage(), catalog.sourceLanguage(),
            QString::fromLatin1(catalog.codecName()), QString::number(int(catalog.locationStyle())),
            dumpExtras(catalog.extras()));
}
