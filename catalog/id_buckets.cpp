// SPDX-License-Identifier: Apache-2.0
// The flat key-to-ids table of the catalogue's indexes (id_buckets.h).
#include "catalog/id_buckets.h"

#include <algorithm>

namespace {

// Maps each key to its ids in an open-addressed table with linear probing. An entry's head is 0
// when free, id + 1 for a single id, or the complement of a slot in m_overflow that lists several
// ids, so ids must not be negative. Searches walk from the key's home to the key or the first free
// entry, which is why growth keeps entries free and removal closes gaps.
constexpr size_t LeastCapacity = 16;

// The capacity that holds count keys at most half full.
size_t capacityFor(size_t count)
{
    size_t capacity = LeastCapacity;
    // Doubling keeps the capacity a power of two, as the probe masks need; 9 keys give 32, since
    // 16 < 18.
    while (capacity < 2 * count)
        capacity *= 2;
    return capacity;
}

int shiftFor(size_t capacity)
{
    int bits = 0;
    while ((size_t(1) << bits) < capacity)
        ++bits;
    // For 16 entries this is 60, the right shift that leaves the top 4 bits of a 64-bit value.
    return 64 - bits;
}

} // namespace

size_t IdBuckets::placeOf(size_t key) const
{
    if (m_entries.empty())
        return NoPlace;
    const size_t mask = m_entries.size() - 1;
    for (size_t i = homeOf(key);; i = (i + 1) & mask) {
        const Entry &entry = m_entries[i];
        if (entry.head == 0)
            return NoPlace;
        if (entry.key == key)
            return i;
    }
}

IdBuckets::Entry &IdBuckets::entryFor(size_t key)
{
    // Growing comes before probing, so a free entry is there to end the loop. With 16 entries and
    // 8 keys, the next call doubles the table, even for a known key.
    if (2 * (m_used + 1) > m_entries.size())
        rehash(capacityFor(m_used + 1));
    const size_t mask = m_entries.size() - 1;
    for (size_t i = homeOf(key);; i = (i + 1) & mask) {
        Entry &entry = m_entries[i];
        if (entry.head == 0) {
            entry.key = key;
            // The entry is already counted while its head is still 0, so the caller must set the
            // head.
            ++m_used;
            return entry;
        }
        if (entry.key == key)
            return entry;
    }
}

void IdBuckets::rehash(size_t capacity)
{
    std::vector<Entry> old(capacity);
    old.swap(m_entries);
    m_shift = shiftFor(capacity);
    const size_t mask = capacity - 1;
    for (const Entry &entry : old) {
        if (entry.head == 0)
            continue;
        // Keys in the old table are distinct, so the first free entry will do.
        size_t i = homeOf(entry.key);
        while (m_entries[i].head != 0)
            i = (i + 1) & mask;
        m_entries[i] = entry;
    }
}

void IdBuckets::add(size_t key, int id)
{
    Entry &entry = entryFor(key);
    if (entry.head == 0) {
        entry.head = id + 1;
        return;
    }
    if (entry.head < 0) {
        m_overflow[overflowSlot(entry.head)].push_back(id);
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
    m_overflow[slot] = { entry.head - 1, id };
    // The complement is negative even for slot 0, which gives -1.
    entry.head = ~int(slot);
}

void IdBuckets::remove(size_t key, int id)
{
    const size_t place = placeOf(key);
    if (place == NoPlace)
        return;
    Entry *const entry = &m_entries[place];
    if (entry->head < 0) {
        const size_t slot = overflowSlot(entry->head);
        std::vector<int> &ids = m_overflow[slot];
        const auto found = std::find(ids.begin(), ids.end(), id);
        if (found != ids.end())
            ids.erase(found);
        // A single remaining id moves back into the entry, and the emptied slot is kept for add to
        // reuse.
        if (ids.size() == 1) {
            entry->head = ids.front() + 1;
            std::vector<int>().swap(ids);
            m_freeSlots.push_back(int(slot));
        }
        return;
    }
    if (entry->head != id + 1)
        return;
    // The entries after it in its line move back where their search would
    // pass the freed place, so that no search stops short of them.
    const size_t mask = m_entries.size() - 1;
    // With the hole at 3, an entry at 4 whose home is 3 moves into it and leaves 4 as the new
    // hole; one whose home is 4 stays.
    size_t hole = place;
    for (size_t next = (hole + 1) & mask; m_entries[next].head != 0; next = (next + 1) & mask) {
        const size_t home = homeOf(m_entries[next].key);
        // Whether home lies in the cyclic range (hole, next]: then the entry
        // is found without passing the hole and stays.
        const bool stays
            = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays)
            continue;
        m_entries[hole] = m_entries[next];
        hole = next;
    }
    m_entries[hole] = Entry();
    --m_used;
}

void IdBuckets::clear()
{
    m_entries.clear();
    m_used = 0;
    m_shift = 64;
    m_overflow.clear();
    m_freeSlots.clear();
}

void IdBuckets::reserve(qsizetype count)
{
    if (count <= 0)
        return;
    const size_t capacity = capacityFor(size_t(count));
    // Only ever grows the table; a smaller count changes nothing.
    if (capacity > m_entries.size())
        rehash(capacity);
}
