// SPDX-License-Identifier: Apache-2.0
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
#include "catalog/text_hash.h"
#include "parallel/parallel_work.h"

#include <algorithm>
#include <cstring>

namespace {

// A message met in thousands of places would otherwise be searched through
// all of them for every new occurrence.
constexpr qsizetype LocationSetThreshold = 16;

// The fields of sameMessage: the comment counts only with a source text.
size_t identityKey(const CatalogMessage &message)
{
    const size_t key = textHash(message.extra(pluralSourceKey()),
        textHash(message.sourceText(), textHash(message.context())));
    return message.sourceText().isEmpty() ? key : textHash(message.comment(), key);
}

size_t contextKey(const QString &context)
{
    return textHash(context);
}

// The part of a location key that the context and the comment give.
size_t locationKeyBase(const QString &context, const QString &comment)
{
    return textHash(comment, textHash(context));
}

size_t locationKey(size_t base, const QString &fileName, int lineNumber)
{
    return intHash(lineNumber, textHash(fileName, base));
}

size_t locationKey(
    const QString &context, const QString &comment, const QString &fileName, int lineNumber)
{
    return locationKey(locationKeyBase(context, comment), fileName, lineNumber);
}

// Calls visit(key) for exactly the entries of allLocations, which the
// location index holds: the primary location only when it has a file name,
// every further one.
template <typename Visit> void forEachLocationKey(const CatalogMessage &message, Visit visit)
{
    const size_t base = locationKeyBase(message.context(), message.comment());
    if (!message.fileName().isEmpty())
        visit(locationKey(base, message.fileName(), message.lineNumber()));
    for (const SourceLocation &location : message.extraLocations())
        visit(locationKey(base, location.fileName, location.lineNumber));
}

void addLocations(IdBuckets &index, const CatalogMessage &message, int id)
{
    forEachLocationKey(message, [&](size_t key) { index.add(key, id); });
}

void removeLocations(IdBuckets &index, const CatalogMessage &message, int id)
{
    forEachLocationKey(message, [&](size_t key) { index.remove(key, id); });
}

} // namespace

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

int CatalogIndex::newId(CatalogMessage message)
{
    const int id = int(m_pool.size());
    m_pool.append(std::move(message));
    return id;
}

void CatalogIndex::append(const CatalogMessage &message)
{
    appendWithKey(message, nullptr);
}

void CatalogIndex::appendWithKey(CatalogMessage message, const size_t *identity)
{
    const int lastId = m_inOrder ? m_count - 1 : m_order.last();
    const int id = newId(std::move(message));
    if (!m_inOrder)
        m_order.insertAfter(lastId, id);
    ++m_count;
    addToIndexes(id, identity);
    if (m_filesBuilt) {
        const CatalogMessage &stored = m_pool.at(id);
        FileRuns &file = m_files[stored.fileName()];
        walkOver(file, id, stored.lineNumber(), file.tailId >= 0 && file.tailId == lastId);
    }
    changed();
}

int CatalogIndex::firstWithIdentity(const CatalogMessage &message, size_t identity) const
{
    int best = -1;
    m_identity.forEach(identity, [&](int id) {
        if (!sameMessage(m_pool.at(id), message))
            return;
        const int position = positionOf(id);
        if (best < 0 || position < best)
            best = position;
    });
    return best;
}

size_t CatalogIndex::identityHash(const CatalogMessage &message)
{
    return identityKey(message);
}

int CatalogIndex::findOrAppend(const CatalogMessage &message)
{
    return findOrAppend(message, identityKey(message));
}

int CatalogIndex::findOrTake(CatalogMessage &message)
{
    return findOrTake(message, identityKey(message));
}

int CatalogIndex::findOrAppend(const CatalogMessage &message, size_t identity)
{
    if (!m_identityBuilt)
        buildIdentityIndex();
    const int best = firstWithIdentity(message, identity);
    if (best < 0)
        appendWithKey(message, &identity);
    return best;
}

int CatalogIndex::findOrTake(CatalogMessage &message, size_t identity)
{
    if (!m_identityBuilt)
        buildIdentityIndex();
    const int best = firstWithIdentity(message, identity);
    if (best < 0)
        appendWithKey(std::move(message), &identity);
    return best;
}

int CatalogIndex::insertAfter(int previous, const CatalogMessage &message)
{
    leaveSequentialOrder();
    const int id = newId(message);
    m_order.insertAfter(previous, id);
    ++m_count;
    addToIndexes(id);
    changed();
    return id;
}

// The walk of insertByLocation, one entry at a time: neighbour says whether
// the entry follows the file's tail directly in the catalogue.
void CatalogIndex::walkOver(FileRuns &file, int id, int lineNumber, bool neighbour)
{
    if (!neighbour) {
        // Another file's message ended the run.
        file.openRun = -1;
        file.previousLine = 0;
    }
    if (lineNumber >= file.previousLine) {
        if (file.openRun < 0) {
            file.runs.emplace_back();
            file.openRun = int(file.runs.size()) - 1;
        }
        file.runs[size_t(file.openRun)].lines.emplace_back(lineNumber, id);
        file.previousLine = lineNumber;
    } else if (file.openRun >= 0) {
        // A lower line starts a new run, in which it counts as line 0.
        file.runs.emplace_back();
        file.openRun = int(file.runs.size()) - 1;
        file.runs.back().lines.emplace_back(0, id);
        file.previousLine = 0;
    }
    file.tailId = id;
}

void CatalogIndex::buildFileRuns()
{
    m_files.clear();
    int previousId = -1;
    // The messages of a file mostly stand together: the file's entry is
    // looked up again only when the name changes (the pointer stays valid
    // until the next insertion).
    const QString *currentName = nullptr;
    FileRuns *current = nullptr;
    forEachId([&](int id) {
        const CatalogMessage &message = m_pool.at(id);
        if (!currentName || message.fileName() != *currentName) {
            currentName = &message.fileName();
            current = &m_files[message.fileName()];
        }
        FileRuns &file = *current;
        walkOver(file, id, message.lineNumber(), file.tailId >= 0 && file.tailId == previousId);
        previousId = id;
    });
    m_filesBuilt = true;
}

void CatalogIndex::dropFileRuns()
{
    m_files.clear();
    m_filesBuilt = false;
}

// Every run offers one place: between two of its messages (score 2) when
// the line falls inside its range, else in front of it or right after it
// (score 1). The best score wins, then the longer run, then the earlier one.
void CatalogIndex::insertByLocation(const CatalogMessage &message)
{
    const int line = message.lineNumber();
    if (line < 0) {
        append(message);
        return;
    }
    if (!m_filesBuilt)
        buildFileRuns();
    const auto found = m_files.find(message.fileName());
    if (found == m_files.end()) {
        append(message);
        return;
    }
    FileRuns &file = *found;
    int best = -1;
    int bestScore = 0;
    size_t bestSize = 0;
    for (size_t i = 0; i < file.runs.size(); ++i) {
        const std::vector<std::pair<int, int>> &lines = file.runs[i].lines;
        const int score
            = lines.size() >= 2 && lines.front().first <= line && line < lines.back().first ? 2 : 1;
        if (score > bestScore || (score == bestScore && lines.size() > bestSize)) {
            best = int(i);
            bestScore = score;
            bestSize = lines.size();
        }
    }
    if (best < 0) {
        append(message);
        return;
    }
    std::vector<std::pair<int, int>> &lines = file.runs[size_t(best)].lines;
    const auto next = std::upper_bound(lines.begin(), lines.end(), line,
        [](int value, const std::pair<int, int> &entry) { return value < entry.first; });
    int previous;
    if (next == lines.end()) {
        previous = lines.back().second;
        if (nextId(previous) < 0) {
            // Right after the last message: an append, which the walk
            // adds to this run.
            append(message);
            return;
        }
    } else {
        previous = m_inOrder ? next->second - 1 : m_order.previous(next->second);
    }
    const int id = insertAfter(previous, message);
    lines.emplace(next, line, id);
    if (previous == file.tailId) {
        file.tailId = id;
        file.previousLine = line;
    }
}

void CatalogIndex::replace(int index, const CatalogMessage &message)
{
    const int id = idAt(index);
    removeFromIndexes(id);
    // Runs depend only on files and lines.
    if (m_pool.at(id).lineNumber() != message.lineNumber()
        || m_pool.at(id).fileName() != message.fileName())
        dropFileRuns();
    m_locationLines.remove(id);
    m_pool[id] = message;
    addToIndexes(id);
    changed();
}

void CatalogIndex::removeAt(int index)
{
    const int id = idAt(index);
    removeFromIndexes(id);
    // A removal can join two runs of a file.
    dropFileRuns();
    m_locationLines.remove(id);
    if (m_inOrder && index == m_count - 1) {
        // Dropping the last message keeps ids equal to positions.
        m_pool.removeLast();
    } else {
        leaveSequentialOrder();
        m_order.remove(id);
        m_pool[id] = CatalogMessage();
    }
    --m_count;
    changed();
}

void CatalogIndex::prepareLookups(const Jobs &jobs) const
{
    if (!m_identityBuilt)
        buildIdentityIndex(jobs);
    messages();
}

void CatalogIndex::prepareLocationLookups(const Jobs &jobs) const
{
    if (!m_locationsBuilt)
        buildLocationIndex(jobs);
    forEachId([this](int id) {
        if (m_pool.at(id).extraLocations().size() > LocationSetThreshold
            && !m_locationLines.contains(id))
            locationLinesOf(id);
    });
}

void CatalogIndex::storeInOrder()
{
    if (m_inOrder)
        return;
    // The messages are moved into their places within the pool, along the
    // cycles of the permutation, so that no list of megabytes is made anew
    // and no string is touched. The ids of removed messages take the
    // places after the last message.
    const int poolSize = int(m_pool.size());
    std::vector<int> from = idsInOrder();
    from.reserve(size_t(poolSize));
    for (int id = 0; id < poolSize; ++id) {
        if (!m_order.contains(id))
            from.push_back(id);
    }
    // A message is relocatable (Q_RELOCATABLE_TYPE): its bytes are moved
    // as they are; a move assignment field by field took nearly twice as
    // long (15 against 9 ms at four copies of the benchmark tree).
    CatalogMessage *const messages = m_pool.data();
    const auto bytesOf = [messages](int place) { return static_cast<void *>(messages + place); };
    std::vector<bool> placed(size_t(poolSize), false);
    alignas(CatalogMessage) unsigned char first[sizeof(CatalogMessage)];
    for (int start = 0; start < poolSize; ++start) {
        if (placed[size_t(start)])
            continue;
        std::memcpy(first, bytesOf(start), sizeof(CatalogMessage));
        int place = start;
        for (;;) {
            placed[size_t(place)] = true;
            const int source = from[size_t(place)];
            if (source == start) {
                std::memcpy(bytesOf(place), first, sizeof(CatalogMessage));
                break;
            }
            std::memcpy(bytesOf(place), bytesOf(source), sizeof(CatalogMessage));
            place = source;
        }
    }
    m_pool.resize(m_count);
    startInOrder();
}

void CatalogIndex::changeLocations(const std::function<void(CatalogMessage *, qsizetype)> &change)
{
    // Ids must be positions for the caller's pointer; storing them so
    // drops every index, which a catalogue read from a file never has to.
    if (!m_inOrder)
        storeInOrder();
    change(m_pool.data(), m_pool.size());
    m_ordered = QList<CatalogMessage>();
    m_orderedValid = false;
    m_locations.clear();
    m_files.clear();
    m_locationLines.clear();
    m_locationsBuilt = m_filesBuilt = false;
}

void CatalogIndex::setMessages(const QList<CatalogMessage> &messages)
{
    m_pool = messages;
    startInOrder();
}

void CatalogIndex::setMessages(
    const QList<CatalogMessage> &messages, std::vector<size_t> identityKeys)
{
    Q_ASSERT(identityKeys.size() == size_t(messages.size()));
    setMessages(messages);
    m_identityKeys = std::move(identityKeys);
    m_keysKnown = true;
}

void CatalogIndex::startInOrder()
{
    m_count = int(m_pool.size());
    m_inOrder = true;
    m_order.clear();
    m_ordered = QList<CatalogMessage>();
    m_orderedValid = false;
    m_identity.clear();
    m_identityKeys.clear();
    m_keysKnown = false;
    m_contextComments.clear();
    m_locations.clear();
    m_files.clear();
    m_locationLines.clear();
    m_identityBuilt = m_locationsBuilt = m_filesBuilt = false;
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

std::vector<int> CatalogIndex::idsInOrder() const
{
    std::vector<int> ids;
    ids.reserve(size_t(m_count));
    forEachId([&ids](int id) { ids.push_back(id); });
    return ids;
}

// As the location index below: the keys on up to jobs threads, the index
// then filled with them in catalogue order.
void CatalogIndex::prepareIdentityKeys(const Jobs &jobs) const
{
    if (m_keysKnown)
        return;
    const std::vector<int> ids = idsInOrder();
    m_identityKeys.assign(size_t(m_pool.size()), 0);
    runChunks(qsizetype(ids.size()), jobs, 2048, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const int id = ids[size_t(i)];
            m_identityKeys[size_t(id)] = identityKey(m_pool.at(id));
        }
    });
    m_keysKnown = true;
}

void CatalogIndex::buildIdentityIndex(const Jobs &jobs) const
{
    prepareIdentityKeys(jobs);
    m_identity.clear();
    m_contextComments.clear();
    m_identity.reserve(m_count);
    forEachId([this](int id) {
        m_identity.add(m_identityKeys[size_t(id)], id);
        const CatalogMessage &message = m_pool.at(id);
        if (message.sourceText().isEmpty())
            m_contextComments.add(contextKey(message.context()), id);
    });
    m_identityBuilt = true;
}

// The keys, which read every location's strings, are worked out on up to
// jobs threads; the index is filled with them in catalogue order, as one
// thread adding message after message would.
void CatalogIndex::buildLocationIndex(const Jobs &jobs) const
{
    const std::vector<int> ids = idsInOrder();
    constexpr qsizetype leastChunk = 2048;
    const qsizetype count = qsizetype(ids.size());
    std::vector<std::vector<std::pair<size_t, int>>> keys(
        static_cast<size_t>(chunkCount(count, jobs, leastChunk)));
    runChunks(count, jobs, leastChunk, [&](qsizetype chunk, qsizetype from, qsizetype to) {
        std::vector<std::pair<size_t, int>> &chunkKeys = keys[size_t(chunk)];
        for (qsizetype i = from; i < to; ++i) {
            const int id = ids[size_t(i)];
            forEachLocationKey(m_pool.at(id), [&](size_t key) { chunkKeys.emplace_back(key, id); });
        }
    });
    size_t total = 0;
    for (const auto &chunkKeys : keys)
        total += chunkKeys.size();
    m_locations.clear();
    m_locations.reserve(qsizetype(total));
    m_locationsBuilt = true;
    for (const auto &chunkKeys : keys) {
        for (const auto &[key, id] : chunkKeys)
            m_locations.add(key, id);
    }
}

int CatalogIndex::indexOf(const CatalogMessage &message) const
{
    return indexOf(message, identityKey(message));
}

int CatalogIndex::indexOf(const CatalogMessage &message, size_t identity) const
{
    if (!m_identityBuilt)
        buildIdentityIndex();
    return firstWithIdentity(message, identity);
}

size_t CatalogIndex::identityKeyAt(int index) const
{
    if (!m_keysKnown)
        buildIdentityIndex();
    return m_identityKeys[size_t(idAt(index))];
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

template <typename Visit>
void CatalogIndex::forEachAtLocations(const QString &context, const QString &comment,
    const SourceLocationList &locations, Visit visit) const
{
    if (locations.isEmpty())
        return;
    if (!m_locationsBuilt)
        buildLocationIndex();
    for (const SourceLocation &location : locations) {
        const size_t key = locationKey(context, comment, location.fileName, location.lineNumber);
        m_locations.forEach(key, [&](int id) {
            const CatalogMessage &stored = m_pool.at(id);
            if (stored.context() == context && stored.comment() == comment
                && hasLocationById(id, location))
                visit(id);
        });
    }
}

int CatalogIndex::indexOfLocations(
    const QString &context, const QString &comment, const SourceLocationList &locations) const
{
    int best = -1;
    forEachAtLocations(context, comment, locations, [&](int id) {
        const int position = positionOf(id);
        if (best < 0 || position < best)
            best = position;
    });
    return best;
}

QList<int> CatalogIndex::indexesOfLocations(
    const QString &context, const QString &comment, const SourceLocationList &locations) const
{
    QList<int> positions;
    forEachAtLocations(
        context, comment, locations, [&](int id) { positions.append(positionOf(id)); });
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

void CatalogIndex::addToIndexes(int id, const size_t *identity)
{
    const CatalogMessage &message = m_pool.at(id);
    if (m_keysKnown) {
        const size_t key = identity ? *identity : identityKey(message);
        if (m_identityKeys.size() <= size_t(id))
            m_identityKeys.resize(size_t(id) + 1, 0);
        m_identityKeys[size_t(id)] = key;
    }
    if (m_identityBuilt) {
        m_identity.add(m_identityKeys[size_t(id)], id);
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
        m_identity.remove(m_identityKeys[size_t(id)], id);
        if (message.sourceText().isEmpty())
            m_contextComments.remove(contextKey(message.context()), id);
    }
    if (m_locationsBuilt)
        removeLocations(m_locations, message, id);
}

bool CatalogIndex::knowsLocation(int index, const SourceLocation &location) const
{
    const int id = idAt(index);
    return !m_pool.at(id).fileName().isEmpty() && hasLocationById(id, location);
}

// Lines of one file arrive in ascending order while a file is read, so
// adding one is mostly an append and a lookup mostly a comparison with the
// last line; a line out of order is inserted where it belongs.
bool CatalogIndex::LocationLines::contains(const SourceLocation &location) const
{
    const auto it = byFile.constFind(location.fileName);
    if (it == byFile.cend() || it->empty() || location.lineNumber > it->back())
        return false;
    return std::binary_search(it->cbegin(), it->cend(), location.lineNumber);
}

void CatalogIndex::LocationLines::add(const SourceLocation &location)
{
    std::vector<int> &lines = byFile[location.fileName];
    if (lines.empty() || location.lineNumber >= lines.back())
        lines.push_back(location.lineNumber);
    else
        lines.insert(
            std::upper_bound(lines.begin(), lines.end(), location.lineNumber), location.lineNumber);
}

CatalogIndex::LocationLines &CatalogIndex::locationLinesOf(int id) const
{
    auto it = m_locationLines.find(id);
    if (it == m_locationLines.end()) {
        it = m_locationLines.insert(id, LocationLines());
        for (const SourceLocation &location : m_pool.at(id).extraLocations())
            it->add(location);
    }
    return *it;
}

bool CatalogIndex::hasLocationById(int id, const SourceLocation &location) const
{
    const CatalogMessage &message = m_pool.at(id);
    if (!message.fileName().isEmpty() && message.lineNumber() == location.lineNumber
        && message.fileName() == location.fileName)
        return true;
    const SourceLocationList &locations = message.extraLocations();
    if (locations.size() <= LocationSetThreshold)
        return locations.contains(location);
    // Only read once made, so that threads may ask at once.
    const auto made = m_locationLines.constFind(id);
    if (made != m_locationLines.cend())
        return made->contains(location);
    return locationLinesOf(id).contains(location);
}

void CatalogIndex::rememberLocations(int id, qsizetype from)
{
    const SourceLocationList &locations = m_pool.at(id).extraLocations();
    if (locations.size() <= LocationSetThreshold)
        return;
    auto it = m_locationLines.find(id);
    if (it == m_locationLines.end()) {
        locationLinesOf(id);
        return;
    }
    for (qsizetype i = from; i < locations.size(); ++i)
        it->add(locations.at(i));
}
