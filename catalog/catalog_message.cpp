// SPDX-License-Identifier: Apache-2.0
// CatalogMessage: translations, locations and the identity rules.
#include "catalog/catalog_message.h"

#include <QHash>

CatalogMessage::CatalogMessage(const QString &context, const QString &sourceText,
    const QString &comment, const QString &userData, const QString &fileName, int lineNumber,
    const QStringList &translations)
    : m_context(context)
    , m_sourceText(sourceText)
    , m_comment(comment)
    , m_translations(translations)
    , m_fileName(fileName)
    , m_lineNumber(lineNumber)
{
    setUserData(userData);
}

void CatalogMessage::setRare(QString RareFields::*field, const QString &value)
{
    if (!m_rare) {
        if (value.isEmpty())
            return;
        m_rare = new RareFields;
    }
    // data() copies a block that other messages share first.
    m_rare.data()->*field = value;
}

const QString &CatalogMessage::emptyText()
{
    static const QString empty;
    return empty;
}

QString CatalogMessage::translation() const
{
    return m_translations.isEmpty() ? QString() : m_translations.first();
}

void CatalogMessage::setTranslation(const QString &text)
{
    m_translations = QStringList(text);
}

bool CatalogMessage::hasTranslation() const
{
    for (const QString &text : m_translations) {
        if (!text.isEmpty())
            return true;
    }
    return false;
}

void CatalogMessage::addLocation(const QString &fileName, int lineNumber)
{
    if (m_fileName.isEmpty()) {
        m_fileName = fileName;
        m_lineNumber = lineNumber;
    } else {
        m_extraLocations.append(SourceLocation { fileName, lineNumber });
    }
}

void CatalogMessage::addLocationOnce(const QString &fileName, int lineNumber)
{
    if (m_fileName.isEmpty()) {
        m_fileName = fileName;
        m_lineNumber = lineNumber;
        return;
    }
    if (m_lineNumber == lineNumber && m_fileName == fileName)
        return;
    const SourceLocation location { fileName, lineNumber };
    if (m_extraLocations.contains(location))
        return;
    m_extraLocations.append(location);
}

void CatalogMessage::setLocations(const SourceLocationList &locations)
{
    if (locations.isEmpty()) {
        m_fileName.clear();
        m_lineNumber = -1;
        m_extraLocations.clear();
        return;
    }
    // Copied and swapped, not assigned: Qt's copy assignment is compiled
    // into its library, where ThreadSanitizer cannot see the old name's
    // count drop, and the names that messages share are let go of on
    // several threads at once (MessageCatalog::absolutizeLocations).
    QString fileName = locations.first().fileName;
    m_fileName.swap(fileName);
    m_lineNumber = locations.first().lineNumber;
    m_extraLocations = locations.mid(1);
}

SourceLocationList CatalogMessage::allLocations() const
{
    SourceLocationList locations;
    locations.reserve(m_extraLocations.size() + 1);
    if (!m_fileName.isEmpty())
        locations.append(SourceLocation { m_fileName, m_lineNumber });
    locations.append(m_extraLocations);
    return locations;
}

void CatalogMessage::setLocationsOf(const CatalogMessage &other)
{
    if (other.m_fileName.isEmpty()) {
        // Further locations without a primary one move up.
        setLocations(other.m_extraLocations);
        return;
    }
    m_fileName = other.m_fileName;
    m_lineNumber = other.m_lineNumber;
    m_extraLocations = other.m_extraLocations;
}

bool sameLocations(const CatalogMessage &a, const CatalogMessage &b)
{
    const bool primary = !a.fileName().isEmpty();
    if (primary != !b.fileName().isEmpty())
        return a.allLocations() == b.allLocations(); // further locations only on one side
    return (!primary || (a.fileName() == b.fileName() && a.lineNumber() == b.lineNumber()))
        && a.extraLocations() == b.extraLocations();
}

const QString &pluralSourceKey()
{
    static const QString key = QLatin1String(PluralSourceExtraKey);
    return key;
}

bool sameMessage(const CatalogMessage &a, const CatalogMessage &b)
{
    if (a.context() != b.context() || a.sourceText() != b.sourceText()
        || (!a.sourceText().isEmpty() && a.comment() != b.comment()))
        return false;
    // Most messages have no extras at all.
    return (a.extras().isEmpty() && b.extras().isEmpty())
        || a.extra(pluralSourceKey()) == b.extra(pluralSourceKey());
}

uint messageHash(const CatalogMessage &message)
{
    // A fixed seed keeps the value the same from run to run.
    const size_t hash = qHash(message.comment(), 0) ^ qHash(message.sourceText(), 0)
        ^ qHash(message.context(), 0) ^ qHash(message.extra(pluralSourceKey()), 0);
    return uint(hash ^ (hash >> 32));
}
