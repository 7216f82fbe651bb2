// CatalogIndex: message pool, order and hash indexes.
//
// Messages live in a pool under stable ids. As long as messages are only
// appended (the way loaders and the PHP extractor fill a catalogue), ids are
// positions and no order structure exists. The first insertion in the middle
// or removal builds a MessageOrder over the ids, so later insertions and
// removals never shift the ids stored in the hash indexes.
//
// The hash indexes map a hash of the looked-up fields to ids; every lookup
// checks the candidates' fields and returns the one with the lowest
// position, which is what a scan from the front finds.
#include "catalog/catalog_index.h"

#include <algorithm>

namespace {

const QString &pluralSourceKey()
{
    static const QString key = QLatin1String(PluralSourceExtraKey);
    return key;
}

// The fields of sameMessage: the comment counts only with a source text.
size_t identityKey(const CatalogMessage &message)
{
    const size_t key
        = qHashMulti(0, message.context(), message.sourceText(), message.extra(pluralSourceKey()));
    return message.sourceText().isEmpty() ? key : qHashMulti(key, message.comment());
}

size_t contextKey(const QString &context)
{
    return qHash(context, 0);
}

size_t locationKey(
    const QString &context, const QString &comment, const QString &fileName, int lineNumber)
{
    return qHashMulti(0, context, comment, fileName, lineNumber);
}

// The location index holds exactly the entries of allLocations: the
// primary location only when it has a file name, every further one.
void addLocations(IdBuckets &index, const CatalogMessage &message, int id)
{
    if (!message.fileName().isEmpty()) {
        index.add(locationKey(message.context(), message.comment(), message.fileName(),
                      message.lineNumber()),
            id);
    }
    for (const SourceLocation &location : message.extraLocations()) {
        index.add(locationKey(
                      message.context(), message.comment(), location.fileName, location.lineNumber),
            id);
    }
}

void removeLocations(IdBuckets &index, const CatalogMessage &message, int id)
{
    if (!message.fileName().isEmpty()) {
        index.remove(locationKey(message.context(), message.comment(), message.fileName(),
                         message.lineNumber()),
            id);
    }
    for (const SourceLocation &location : message.extraLocations()) {
        index.remove(locationKey(message.context(), message.comment(), location.fileName,
                         location.lineNumber),
            id);
    }
}

bool hasLocation(const CatalogMessage &message, const SourceLocation &location)
{
    if (!message.fileName().isEmpty() && message.lineNumber() == location.lineNumber
        && message.fileName() == location.fileName)
        return true;
    return message.extraLocations().contains(location);
}

} // namespace

void IdBuckets::add(size_t key, int id)
{
    // One probe: operator[] adds the key with 0 when it is new.
    int &head = m_heads[key];
    if (head == 0) {
        head = id + 1;
        return;
    }
    if (head < 0) {
        m_overflow[overflowSlot(head)].push_back(id);
        return;
    }
    size_t slot;
    if (!m_freeSlots.empty()) {
        slot = size_t(m_freeSlots.back());
        m_freeSlots.pop_back();
    } else {
        slot = m_overflow.size();
        m_overflow.emplace_back();
    }
    m_overflow[slot] = { head - 1, id };
    head = ~int(slot);
}

void IdBuckets::remove(size_t key, int id)
{
    const auto it = m_heads.find(key);
    if (it == m_heads.end())
        return;
    if (*it > 0) {
        if (*it == id + 1)
            m_heads.erase(it);
        return;
    }
    const size_t slot = overflowSlot(*it);
    std::vector<int> &ids = m_overflow[slot];
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found != ids.end())
        ids.erase(found);
    if (ids.size() == 1) {
        *it = ids.front() + 1;
        std::vector<int>().swap(ids);
        m_freeSlots.push_back(int(slot));
    }
}

void IdBuckets::clear()
{
    m_heads.clear();
    m_overflow.clear();
    m_freeSlots.clear();
}

const QList<CatalogMessage> &CatalogIndex::messages() const
{
    if (m_inOrder)
        return m_pool;
    if (!m_orderedValid) {
        m_ordered.clear();
        m_ordered.reserve(m_count);
        for (int id = m_order.first(); id >= 0; id = m_order.next(id))
            m_ordered.append(m_pool.at(id));
        m_orderedValid = true;
    }
    return m_ordered;
}

const CatalogMessage &CatalogIndex::at(int index) const
{
    if (m_inOrder)
        return m_pool.at(index);
    if (m_orderedValid)
        return m_ordered.at(index);
    return m_pool.at(m_order.idAt(index));
}

int CatalogIndex::nextId(int id) const
{
    if (m_inOrder)
        return id + 1 < m_count ? id + 1 : -1;
    return m_order.next(id);
}

void CatalogIndex::leaveSequentialOrder()
{
    if (!m_inOrder)
        return;
    m_order.buildSequential(m_count);
    m_inOrder = false;
}

void CatalogIndex::changed()
{
    if (m_orderedValid) {
        m_ordered = QList<CatalogMessage>();
        m_orderedValid = false;
    }
}

int CatalogIndex::newId(const CatalogMessage &message)
{
    const int id = int(m_pool.size());
    m_pool.append(message);
    m_fileEpoch.push_back(0);
    return id;
}

void CatalogIndex::append(const CatalogMessage &message)
{
    appendWithKey(message, nullptr);
}

void CatalogIndex::appendWithKey(const CatalogMessage &message, const size_t *identity)
{
    const int lastId = m_inOrder ? m_count - 1 : m_order.last();
    const int id = newId(message);
    if (!m_inOrder)
        m_order.insertAfter(lastId, id);
    ++m_count;
    addToIndexes(id, identity);
    if (m_filesBuilt)
        m_files[message.fileName()].entries.push_back(newFileEntry(id));
    changed();
}

int CatalogIndex::findOrAppend(const CatalogMessage &message)
{
    if (!m_identityBuilt)
        buildIdentityIndex();
    const size_t identity = identityKey(message);
    int best = -1;
    m_identity.forEach(identity, [&](int id) {
        if (!sameMessage(m_pool.at(id), message))
            return;
        const int position = positionOf(id);
        if (best < 0 || position < best)
            best = position;
    });
    if (best < 0)
        appendWithKey(message, &identity);
    return best;
}

// Inserts after the id previous (-1: at the front); entry is the place of
// the new message in its file's list.
void CatalogIndex::insertAfter(
    int previous, const CatalogMessage &message, FileList &list, size_t entry)
{
    if (previous >= 0 && nextId(previous) < 0) {
        append(message);
        return;
    }
    leaveSequentialOrder();
    const int id = newId(message);
    m_order.insertAfter(previous, id);
    ++m_count;
    addToIndexes(id);
    list.entries.insert(list.entries.begin() + qptrdiff(entry), newFileEntry(id));
    changed();
}

// The walk over the catalogue looks only at messages of the same file and
// at the first other message after a stretch of them, so it runs over the
// file's list: two entries that are not neighbours in the catalogue have
// another file's message between them.
void CatalogIndex::insertByLocation(const CatalogMessage &message)
{
    const int line = message.lineNumber();
    if (line < 0) {
        append(message);
        return;
    }
    if (!m_filesBuilt)
        buildFileLists();
    const auto found = m_files.find(message.fileName());
    if (found == m_files.end()) {
        append(message);
        return;
    }
    FileList &list = *found;

    // A position: in front of an id, right after it, or at the end (id -1);
    // entry is where the message then goes in the file's list.
    struct Position {
        int id = -1;
        bool after = false;
        size_t entry = 0;
    };
    Position bestPosition, runPosition;
    int bestScore = 0, bestSize = 0;
    int runScore = 0, runSize = 0;
    int previousLine = 0;
    auto closeRun = [&] {
        if (runScore > bestScore || (runScore == bestScore && runSize > bestSize)) {
            bestPosition = runPosition;
            bestScore = runScore;
            bestSize = runSize;
        }
        runScore = 0;
    };
    // Another file's message right after id ends the run.
    auto endRunAfter = [&](int id, size_t entry) {
        if (runSize == 0)
            return;
        if (runScore == 0) {
            runPosition = Position { id, true, entry + 1 };
            runScore = 1;
        }
        closeRun();
        runSize = 0;
        previousLine = 0;
    };

    int previousId = -1;
    size_t previousEntry = 0;
    for (size_t entry = 0; entry < list.entries.size(); ++entry) {
        if (!isCurrent(list.entries[entry]))
            continue;
        const int id = list.entries[entry].id;
        if (previousId >= 0 && nextId(previousId) != id)
            endRunAfter(previousId, previousEntry);
        const int storedLine = list.entries[entry].lineNumber;
        if (storedLine >= previousLine) {
            if (line >= previousLine && line < storedLine) {
                runPosition = Position { id, false, entry };
                runScore = runSize != 0 ? 2 : 1;
            }
            ++runSize;
            previousLine = storedLine;
        } else if (runSize != 0) {
            if (runScore == 0) {
                runPosition = Position { id, false, entry };
                runScore = 1;
            }
            closeRun();
            runSize = 1;
            previousLine = 0;
        }
        previousId = id;
        previousEntry = entry;
    }
    if (previousId >= 0 && nextId(previousId) >= 0)
        endRunAfter(previousId, previousEntry);
    if (runSize != 0 && runScore == 0) {
        runPosition = Position { -1, false, list.entries.size() };
        runScore = 1;
    }

    Position chosen;
    if (runScore > bestScore || (runScore == bestScore && runSize > bestSize)) {
        chosen = runPosition;
    } else if (bestScore != 0) {
        chosen = bestPosition;
    } else {
        append(message);
        return;
    }
    if (chosen.id < 0) {
        append(message);
        return;
    }
    const int previous = chosen.after ? chosen.id
        : m_inOrder                   ? chosen.id - 1
                                      : m_order.previous(chosen.id);
    insertAfter(previous, message, list, chosen.entry);
}

void CatalogIndex::replace(int index, const CatalogMessage &message)
{
    const int id = idAt(index);
    removeFromIndexes(id);
    const bool locationChanged = m_pool.at(id).lineNumber() != message.lineNumber()
        || m_pool.at(id).fileName() != message.fileName();
    if (locationChanged)
        removeFromFileList(id);
    m_pool[id] = message;
    addToIndexes(id);
    if (locationChanged)
        addToFileListSorted(id);
    changed();
}

void CatalogIndex::removeAt(int index)
{
    const int id = idAt(index);
    removeFromIndexes(id);
    removeFromFileList(id);
    if (m_inOrder && index == m_count - 1) {
        // Dropping the last message keeps ids equal to positions.
        m_pool.removeLast();
        m_fileEpoch.pop_back();
    } else {
        leaveSequentialOrder();
        m_order.remove(id);
        m_pool[id] = CatalogMessage();
    }
    --m_count;
    changed();
}

void CatalogIndex::setMessages(const QList<CatalogMessage> &messages)
{
    m_pool = messages;
    m_count = int(messages.size());
    m_inOrder = true;
    m_order.clear();
    m_ordered = QList<CatalogMessage>();
    m_orderedValid = false;
    m_identity.clear();
    m_contextComments.clear();
    m_locations.clear();
    m_files.clear();
    m_identityBuilt = m_locationsBuilt = m_filesBuilt = false;
    m_fileEpoch.assign(size_t(m_count), 0);
}

template <typename Visit> void CatalogIndex::forEachId(Visit visit) const
{
    if (m_inOrder) {
        for (int id = 0; id < m_count; ++id)
            visit(id);
        return;
    }
    for (int id = m_order.first(); id >= 0; id = m_order.next(id))
        visit(id);
}

void CatalogIndex::buildIdentityIndex() const
{
    m_identity.clear();
    m_contextComments.clear();
    m_identity.reserve(m_count);
    forEachId([this](int id) {
        const CatalogMessage &message = m_pool.at(id);
        m_identity.add(identityKey(message), id);
        if (message.sourceText().isEmpty())
            m_contextComments.add(contextKey(message.context()), id);
    });
    m_identityBuilt = true;
}

void CatalogIndex::buildLocationIndex() const
{
    m_locations.clear();
    m_locations.reserve(m_count);
    m_locationsBuilt = true;
    forEachId([this](int id) { addLocations(m_locations, m_pool.at(id), id); });
}

void CatalogIndex::buildFileLists()
{
    m_files.clear();
    forEachId(
        [this](int id) { m_files[m_pool.at(id).fileName()].entries.push_back(newFileEntry(id)); });
    m_filesBuilt = true;
}

int CatalogIndex::indexOf(const CatalogMessage &message) const
{
    if (!m_identityBuilt)
        buildIdentityIndex();
    int best = -1;
    m_identity.forEach(identityKey(message), [&](int id) {
        if (!sameMessage(m_pool.at(id), message))
            return;
        const int position = positionOf(id);
        if (best < 0 || position < best)
            best = position;
    });
    return best;
}

int CatalogIndex::indexOfContextComment(const QString &context) const
{
    if (!m_identityBuilt)
        buildIdentityIndex();
    int best = -1;
    m_contextComments.forEach(contextKey(context), [&](int id) {
        const CatalogMessage &stored = m_pool.at(id);
        if (stored.context() != context || !stored.sourceText().isEmpty())
            return;
        const int position = positionOf(id);
        if (best < 0 || position < best)
            best = position;
    });
    return best;
}

int CatalogIndex::indexOfLocations(
    const QString &context, const QString &comment, const SourceLocationList &locations) const
{
    if (locations.isEmpty())
        return -1;
    if (!m_locationsBuilt)
        buildLocationIndex();
    int best = -1;
    for (const SourceLocation &location : locations) {
        const size_t key = locationKey(context, comment, location.fileName, location.lineNumber);
        m_locations.forEach(key, [&](int id) {
            const CatalogMessage &stored = m_pool.at(id);
            if (stored.context() != context || stored.comment() != comment
                || !hasLocation(stored, location))
                return;
            const int position = positionOf(id);
            if (best < 0 || position < best)
                best = position;
        });
    }
    return best;
}

void CatalogIndex::addToIndexes(int id, const size_t *identity)
{
    const CatalogMessage &message = m_pool.at(id);
    if (m_identityBuilt) {
        m_identity.add(identity ? *identity : identityKey(message), id);
        if (message.sourceText().isEmpty())
            m_contextComments.add(contextKey(message.context()), id);
    }
    if (m_locationsBuilt)
        addLocations(m_locations, message, id);
}

// Only the location index knows further locations.
void CatalogIndex::addFurtherLocations(int id, qsizetype from)
{
    if (!m_locationsBuilt)
        return;
    const CatalogMessage &message = m_pool.at(id);
    const SourceLocationList &locations = message.extraLocations();
    for (qsizetype i = from; i < locations.size(); ++i) {
        m_locations.add(locationKey(message.context(), message.comment(), locations.at(i).fileName,
                            locations.at(i).lineNumber),
            id);
    }
}

void CatalogIndex::removeFromIndexes(int id)
{
    const CatalogMessage &message = m_pool.at(id);
    if (m_identityBuilt) {
        m_identity.remove(identityKey(message), id);
        if (message.sourceText().isEmpty())
            m_contextComments.remove(contextKey(message.context()), id);
    }
    if (m_locationsBuilt)
        removeLocations(m_locations, message, id);
}

CatalogIndex::FileEntry CatalogIndex::newFileEntry(int id)
{
    if (++m_lastEpoch == 0) // 0 marks "not listed"
        ++m_lastEpoch;
    m_fileEpoch[size_t(id)] = m_lastEpoch;
    return FileEntry { id, m_lastEpoch, m_pool.at(id).lineNumber() };
}

// The entry goes stale in place; a list is compacted once it holds more
// stale entries than current ones, which keeps removal O(1) amortised.
void CatalogIndex::removeFromFileList(int id)
{
    m_fileEpoch[size_t(id)] = 0;
    if (!m_filesBuilt)
        return;
    const auto it = m_files.find(m_pool.at(id).fileName());
    if (it == m_files.end())
        return;
    FileList &list = *it;
    ++list.stale;
    if (size_t(list.stale) * 2 > list.entries.size()) {
        compact(list);
        if (list.entries.empty())
            m_files.erase(it);
    }
}

void CatalogIndex::addToFileListSorted(int id)
{
    if (!m_filesBuilt)
        return;
    FileList &list = m_files[m_pool.at(id).fileName()];
    if (list.stale != 0)
        compact(list);
    const int position = positionOf(id);
    const auto it = std::partition_point(list.entries.begin(), list.entries.end(),
        [&](const FileEntry &entry) { return positionOf(entry.id) < position; });
    list.entries.insert(it, newFileEntry(id));
}

void CatalogIndex::compact(FileList &list)
{
    list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                           [&](const FileEntry &entry) { return !isCurrent(entry); }),
        list.entries.end());
    list.stale = 0;
}
