// SPDX-License-Identifier: Apache-2.0
// CatalogIndex: the message storage of a MessageCatalog together with the
// hash indexes that make its lookups cheap. Internal to the catalogue.
//
// Every lookup answers exactly what a scan of the messages from the front
// would answer: the matching message with the lowest position. Costs, with n
// messages: lookups O(1) on average (the first lookup of a kind builds its
// index in O(n)), append O(1) amortised, insertByLocation O(r + log n) with
// r the runs of the message's file (one for a file whose messages stand
// together in line order), replace and remove O(log n); a removal, or a
// replacement that moves a message, makes the next insertByLocation
// rebuild the runs in O(n).
#pragma once

#include "catalog/catalog_message.h"
#include "catalog/id_buckets.h"
#include "catalog/message_order.h"
#include "parallel/jobs.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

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
    // The same, but an appended message is moved out of message.
    int findOrTake(CatalogMessage &message);
    // Both, with identity as identityHash(message) gives it, worked out
    // beforehand (on another thread, say).
    int findOrAppend(const CatalogMessage &message, size_t identity);
    int findOrTake(CatalogMessage &message, size_t identity);
    // The hash of the fields that sameMessage compares.
    static size_t identityHash(const CatalogMessage &message);
    // Inserts at the position the location walk of the catalogue chooses.
    void insertByLocation(const CatalogMessage &message);
    // Replaces the message at index; the indexes follow the new fields.
    void replace(int index, const CatalogMessage &message);
    // Lets change(message) alter the stored message at index in place. It
    // may append further locations and change fields that no index uses,
    // but must leave context, source text, comment, extras and the primary
    // location as they are, unless the message has no primary location yet.
    template <typename Change> void changeInPlace(int index, Change change);
    // True when the message at index has a primary location and the
    // location is one of its locations; O(1) on average.
    bool knowsLocation(int index, const SourceLocation &location) const;
    void removeAt(int index);
    void setMessages(const QList<CatalogMessage> &messages);
    // The same for messages whose identity keys are known, in order.
    void setMessages(const QList<CatalogMessage> &messages, std::vector<size_t> identityKeys);
    // Stores the messages by position again (see MessageCatalog::storeInOrder).
    void storeInOrder();
    // Lets change(messages, count) rewrite the locations of the messages,
    // stored in order, where they lie (on any threads it likes); every
    // other field must stay. The lookups by identity stay valid, those by
    // location are dropped.
    void changeLocations(const std::function<void(CatalogMessage *, qsizetype)> &change);

    // Builds the ordered list and the identity index now (see
    // MessageCatalog::prepareLookups).
    void prepareLookups(const Jobs &jobs) const;
    // Builds the location index and the location sets of the messages with
    // many locations now (MessageCatalog::prepareLocationLookups).
    void prepareLocationLookups(const Jobs &jobs) const;
    // Position of the first message for which sameMessage holds, or -1.
    int indexOf(const CatalogMessage &message) const;
    // The same with identity as identityHash(message) gives it.
    int indexOf(const CatalogMessage &message, size_t identity) const;
    // identityHash of the message at index, kept by the identity index
    // (which is built first if need be): a catalogue looked up message by
    // message in another one need not hash its texts again.
    size_t identityKeyAt(int index) const;
    // Works out the identity key of every message now, on up to jobs
    // threads; the identity index takes them when it is built.
    void prepareIdentityKeys(const Jobs &jobs) const;
    // Position of the first message with this context and an empty source
    // text, or -1.
    int indexOfContextComment(const QString &context) const;
    // Position of the first message with this context and comment that has
    // one of the locations, or -1.
    int indexOfLocations(
        const QString &context, const QString &comment, const SourceLocationList &locations) const;
    // The positions of all such messages, ascending.
    QList<int> indexesOfLocations(
        const QString &context, const QString &comment, const SourceLocationList &locations) const;

private:
    // The runs of one file, as the location walk of insertByLocation sees
    // them: stretches of messages of the file that are neighbours in the
    // catalogue and whose lines do not decrease. A message whose line is
    // lower than its predecessor's starts a run in which it counts as line
    // 0; a message with a negative line at the start of a stretch belongs
    // to no run. Kept up to date by append and insertByLocation, dropped by
    // the changes that can merge or split runs.
    struct FileRun {
        // (line as the walk counts it, id) sorted by line; ids of equal
        // lines in catalogue order. A sorted list, not a tree: runs are
        // built by appending, and only a few messages go in between.
        std::vector<std::pair<int, int>> lines;
    };
    struct FileRuns {
        std::vector<FileRun> runs; // in catalogue order
        int tailId = -1; // the last message of the file in catalogue order
        int openRun = -1; // the run of the tail, which the next neighbour may extend
        int previousLine = 0; // the line the next neighbour is compared with
    };

    int positionOf(int id) const { return m_inOrder ? id : m_order.positionOf(id); }
    int idAt(int position) const { return m_inOrder ? position : m_order.idAt(position); }
    int nextId(int id) const;

    void leaveSequentialOrder();
    void changed();
    int newId(CatalogMessage message);
    void appendWithKey(CatalogMessage message, const size_t *identity);
    // The lowest position of a message for which sameMessage holds among
    // those under the identity key, or -1.
    int firstWithIdentity(const CatalogMessage &message, size_t identity) const;
    // Inserts after the id previous (-1: at the front) and returns the new id.
    int insertAfter(int previous, const CatalogMessage &message);
    // One step of the location walk over an entry added to the file's runs.
    static void walkOver(FileRuns &file, int id, int lineNumber, bool neighbour);
    void dropFileRuns();
    // Location membership: the further locations of a message with many
    // are looked up by file and line, built on first use and kept up to date.
    bool hasLocationById(int id, const SourceLocation &location) const;
    void rememberLocations(int id, qsizetype from);
    // Calls visit(id) for every message with this context and comment that
    // has one of the locations, once per location it shares.
    template <typename Visit>
    void forEachAtLocations(const QString &context, const QString &comment,
        const SourceLocationList &locations, Visit visit) const;
    // identity, when given, is the identity key of the message.
    void addToIndexes(int id, const size_t *identity = nullptr);
    void addFurtherLocations(int id, qsizetype from);
    void removeFromIndexes(int id);
    // Ids become positions in the pool, which holds exactly the messages;
    // every index is dropped.
    void startInOrder();
    void buildIdentityIndex(const Jobs &jobs = 1) const;
    // The ids of the messages in catalogue order.
    std::vector<int> idsInOrder() const;
    void buildLocationIndex(const Jobs &jobs = 1) const;
    void buildFileRuns();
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
    // The identity key of every message by id, while m_keysKnown: always
    // with the identity index, else until the messages change.
    mutable std::vector<size_t> m_identityKeys;
    mutable bool m_keysKnown = false;
    mutable IdBuckets m_contextComments; // context, for messages without source text
    mutable IdBuckets m_locations; // context, comment and one location
    mutable bool m_identityBuilt = false;
    mutable bool m_locationsBuilt = false;
    QHash<QString, FileRuns> m_files;
    bool m_filesBuilt = false;
    // The further locations of each message that has many, as sorted lines
    // per file; short lists are searched.
    struct LocationLines {
        QHash<QString, std::vector<int>> byFile;
        bool contains(const SourceLocation &location) const;
        void add(const SourceLocation &location);
    };
    LocationLines &locationLinesOf(int id) const;
    mutable QHash<int, LocationLines> m_locationLines;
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
    rememberLocations(id, locationCount);
    changed();
}
