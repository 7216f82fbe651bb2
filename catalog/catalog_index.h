// CatalogIndex: the message storage of a MessageCatalog together with the
// hash indexes that make its lookups cheap. Internal to the catalogue.
//
// Every lookup answers exactly what a scan of the messages from the front
// would answer: the matching message with the lowest position. Costs, with n
// messages and k messages of one file: lookups O(1) on average (the first
// lookup of a kind builds its index in O(n)), append O(1) amortised, insertByLocation O(k + log n),
// replace and remove O(log n) plus O(k) when the primary location of a message changes.
#pragma once

#include "catalog/catalog_message.h"
#include "catalog/message_order.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// A hash multimap from a key to message ids, lean for the usual case of
// one id per key. Keys are hash values, so callers check the candidates.
class IdBuckets {
public:
    void add(size_t key, int id);
    // Removes one occurrence of id under key.
    void remove(size_t key, int id);
    void clear();
    void reserve(qsizetype count) { m_heads.reserve(count); }
    // Calls visit(id) for every id under key.
    template <typename Visit> void forEach(size_t key, Visit visit) const
    {
        const auto it = m_heads.constFind(key);
        if (it == m_heads.cend())
            return;
        if (*it > 0) {
            visit(*it - 1);
            return;
        }
        for (int id : m_overflow[overflowSlot(*it)])
            visit(id);
    }

private:
    // The slot of m_overflow that a negative head names.
    static size_t overflowSlot(int head)
    {
        const int slot = ~head;
        return size_t(slot);
    }

    // id + 1, or ~slot of m_overflow when the key has several (0 only
    // for a moment, while a key is added).
    QHash<size_t, int> m_heads;
    std::vector<std::vector<int>> m_overflow;
    std::vector<int> m_freeSlots;
};

class CatalogIndex {
public:
    // All messages in order; valid until the next non-const call.
    const QList<CatalogMessage> &messages() const;
    int count() const { return m_count; }
    const CatalogMessage &at(int index) const;

    void append(const CatalogMessage &message);
    // The position of the first message for which sameMessage holds; when
    // there is none, appends the message and returns -1.
    int findOrAppend(const CatalogMessage &message);
    // Inserts at the position the location walk of the catalogue chooses.
    void insertByLocation(const CatalogMessage &message);
    // Replaces the message at index; the indexes follow the new fields.
    void replace(int index, const CatalogMessage &message);
    // Lets change(message) alter the stored message at index in place. It
    // may append further locations and change fields that no index uses,
    // but must leave context, source text, comment, extras and the primary
    // location as they are, unless the message has no primary location yet.
    template <typename Change> void changeInPlace(int index, Change change);
    void removeAt(int index);
    void setMessages(const QList<CatalogMessage> &messages);

    // Position of the first message for which sameMessage holds, or -1.
    int indexOf(const CatalogMessage &message) const;
    // Position of the first message with this context and an empty source
    // text, or -1.
    int indexOfContextComment(const QString &context) const;
    // Position of the first message with this context and comment that has
    // one of the locations, or -1.
    int indexOfLocations(
        const QString &context, const QString &comment, const SourceLocationList &locations) const;

private:
    // The messages of one file (primary location) in catalogue order, with
    // their line numbers at hand so the walk need not touch the messages.
    // Entries of removed messages, or of messages whose file or line
    // changed, go stale (their epoch no longer matches) and are dropped later.
    struct FileEntry {
        int id;
        quint32 epoch;
        int lineNumber;
    };
    struct FileList {
        std::vector<FileEntry> entries;
        int stale = 0;
    };

    int positionOf(int id) const { return m_inOrder ? id : m_order.positionOf(id); }
    int idAt(int position) const { return m_inOrder ? position : m_order.idAt(position); }
    int nextId(int id) const;
    // Removal clears the epoch of an id, and a reused id gets a new one.
    bool isCurrent(const FileEntry &entry) const
    {
        return size_t(entry.id) < m_fileEpoch.size()
            && m_fileEpoch[size_t(entry.id)] == entry.epoch;
    }

    void leaveSequentialOrder();
    void changed();
    int newId(const CatalogMessage &message);
    void appendWithKey(const CatalogMessage &message, const size_t *identity);
    void insertAfter(int previous, const CatalogMessage &message, FileList &list, size_t entry);
    // identity, when given, is the identity key of the message.
    void addToIndexes(int id, const size_t *identity = nullptr);
    void addFurtherLocations(int id, qsizetype from);
    void removeFromIndexes(int id);
    FileEntry newFileEntry(int id);
    void removeFromFileList(int id);
    void addToFileListSorted(int id);
    void compact(FileList &list);
    void buildIdentityIndex() const;
    void buildLocationIndex() const;
    void buildFileLists();
    // Calls visit(id) for every message in catalogue order.
    template <typename Visit> void forEachId(Visit visit) const;

    // Messages by id. While m_inOrder, ids are positions and there are no
    // gaps; afterwards m_order holds the order and removed ids stay empty.
    QList<CatalogMessage> m_pool;
    int m_count = 0;
    bool m_inOrder = true;
    MessageOrder m_order;
    // messages() in order, built on demand when ids are not positions.
    mutable QList<CatalogMessage> m_ordered;
    mutable bool m_orderedValid = false;

    // Each index is built on its first use and kept up to date from then
    // on, so catalogues that are only filled and written never pay for
    // them; setMessages drops them.
    mutable IdBuckets m_identity; // context, source text, plural source, comment
    mutable IdBuckets m_contextComments; // context, for messages without source text
    mutable IdBuckets m_locations; // context, comment and one location
    mutable bool m_identityBuilt = false;
    mutable bool m_locationsBuilt = false;
    QHash<QString, FileList> m_files;
    bool m_filesBuilt = false;
    std::vector<quint32> m_fileEpoch; // epoch of the current file entry, per id
    quint32 m_lastEpoch = 0;
};

template <typename Change> void CatalogIndex::changeInPlace(int index, Change change)
{
    if (at(index).fileName().isEmpty()) {
        // Setting the primary location moves the message between file
        // lists: the general way.
        CatalogMessage message = at(index);
        change(message);
        replace(index, message);
        return;
    }
    const int id = idAt(index);
    const qsizetype locationCount = m_pool.at(id).extraLocations().size();
    change(m_pool[id]);
    addFurtherLocations(id, locationCount);
    changed();
}
