// CatalogIndex: the message storage of a MessageCatalog together with the
// hash indexes that make its lookups cheap. Internal to the catalogue.
//
// Every lookup answers exactly what a scan of the messages from the front
// would answer: the matching message with the lowest position.
#pragma once

#include "catalog/catalog_message.h"

#include <QList>
#include <QString>

class CatalogIndex {
public:
    // All messages in order; valid until the next non-const call.
    const QList<CatalogMessage> &messages() const;
    int count() const;
    const CatalogMessage &at(int index) const;

    void append(const CatalogMessage &message);
    // Inserts at the position the location walk of the catalogue chooses.
    void insertByLocation(const CatalogMessage &message);
    // Replaces the message at index; the indexes follow the new fields.
    void replace(int index, const CatalogMessage &message);
    void removeAt(int index);
    void setMessages(const QList<CatalogMessage> &messages);

    // Position of the first message for which sameMessage holds, or -1.
    int indexOf(const CatalogMessage &message) const;
    // Position of the first message with this context and an empty source
    // text, or -1.
    int indexOfContextComment(const QString &context) const;
    // Position of the first message with this context and comment that has
    // one of the locations, or -1.
    int indexOfLocations(const QString &context, const QString &comment,
                         const SourceLocationList &locations) const;

private:
    QList<CatalogMessage> m_messages;
};
