// SPDX-License-Identifier: Apache-2.0
// IdBuckets: the hash multimap from a key to message ids under the
// catalogue's lookup indexes. Internal to the catalogue.
//
// The keys are hash values already, so the table is one flat array probed
// in a line: building the index of a catalogue of 20,000 messages made that
// many nodes of a QHash one after the other on one thread, and every lookup
// of the extraction and the merge followed one.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Lean for the usual case of one id per key. Callers check the candidates,
// since different fields can share a key.
class IdBuckets {
public:
    void add(size_t key, int id);
    // Removes one occurrence of id under key.
    void remove(size_t key, int id);
    void clear();
    // Makes room for count keys at once.
    void reserve(qsizetype count);
    // Calls visit(id) for every id under key, in the order they were added.
    template <typename Visit> void forEach(size_t key, Visit visit) const
    {
        const size_t place = placeOf(key);
        if (place == NoPlace)
            return;
        const Entry *const entry = &m_entries[place];
        if (entry->head > 0) {
            visit(entry->head - 1);
            return;
        }
        for (int id : m_overflow[overflowSlot(entry->head)])
            visit(id);
    }

private:
    // A used entry holds id + 1, or ~slot of m_overflow when the key has
    // several ids; 0 marks a free entry.
    struct Entry {
        size_t key = 0;
        int head = 0;
    };

    // The slot of m_overflow that a negative head names.
    static size_t overflowSlot(int head)
    {
        const int slot = ~head;
        return size_t(slot);
    }
    // Where the search for key begins: the high bits of a multiplication,
    // which every bit of the key reaches.
    size_t homeOf(size_t key) const
    {
        return size_t((quint64(key) * 0x9E3779B97F4A7C15ULL) >> m_shift);
    }
    // Where key's entry is, or NoPlace.
    static constexpr size_t NoPlace = ~size_t(0);
    size_t placeOf(size_t key) const;
    // The entry of key, a free one made for it when it has none.
    Entry &entryFor(size_t key);
    void rehash(size_t capacity);

    // A power of two long, never more than half full; empty until the
    // first key.
    std::vector<Entry> m_entries;
    size_t m_used = 0;
    int m_shift = 64;
    std::vector<std::vector<int>> m_overflow;
    std::vector<int> m_freeSlots;
};
