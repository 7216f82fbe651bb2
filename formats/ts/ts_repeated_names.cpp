// SPDX-License-Identifier: Apache-2.0
// Repeated attribute names: the names are hashed with the process's seed
// (so a document cannot be made to collide), partitioned by the hash's top
// bits into buckets of about a thousand names, and each bucket is checked
// with a small open-addressing table. Every pass streams through memory and
// each table stays in cache, so the time grows with the count and not faster.
#include "formats/ts/ts_repeated_names.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <limits>
#include <vector>

namespace FastXml {

namespace {

QByteArrayView nameOf(const Attribute &attribute)
{
    return QByteArrayView(attribute.name.begin, attribute.name.size());
}

// Half of the hash (the bits that do not choose the bucket) and the
// attribute's index: eight bytes a name keep the passes in cache longer.
struct Entry {
    quint32 hash;
    quint32 index;
};

} // namespace

bool hasRepeatedName(const Attribute *attributes, qsizetype count)
{
    // More attributes than an index holds: no document in memory has them,
    // and calling them repeated only makes the fast path give up.
    if (count > qsizetype(std::numeric_limits<quint32>::max()))
        return true;
    const size_t seed = QHashSeed::globalSeed();
    constexpr qsizetype namesPerBucket = 1024;
    constexpr int maximumBucketBits = 12;
    int bucketBits = 0;
    while (bucketBits < maximumBucketBits && (qsizetype(1) << bucketBits) * namesPerBucket < count)
        ++bucketBits;
    const auto hashOf = [&](qsizetype i) { return quint64(qHash(nameOf(attributes[i]), seed)); };
    const auto bucketOf = [bucketBits](quint64 hash) {
        return bucketBits == 0 ? size_t(0) : size_t(hash >> (64 - bucketBits));
    };

    // Hashed twice (counting, then placing) rather than stored: cheaper than
    // another pass over memory.
    std::vector<qsizetype> starts((size_t(1) << bucketBits) + 1, 0);
    for (qsizetype i = 0; i < count; ++i)
        ++starts[bucketOf(hashOf(i)) + 1];
    for (size_t bucket = 1; bucket < starts.size(); ++bucket)
        starts[bucket] += starts[bucket - 1];
    std::vector<Entry> entries(size_t(count), Entry {});
    std::vector<qsizetype> next(starts.begin(), starts.end() - 1);
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 hash = hashOf(i);
        entries[size_t(next[bucketOf(hash)]++)] = Entry { quint32(hash), quint32(i) };
    }

    // Slots hold an entry's position in its bucket plus one (0: free).
    std::vector<quint32> table;
    for (size_t bucket = 0; bucket + 1 < starts.size(); ++bucket) {
        const Entry *first = entries.data() + starts[bucket];
        const qsizetype size = starts[bucket + 1] - starts[bucket];
        size_t capacity = 1;
        while (capacity < size_t(size) * 2)
            capacity *= 2;
        table.assign(capacity, 0);
        for (qsizetype i = 0; i < size; ++i) {
            const Entry &entry = first[i];
            size_t slot = entry.hash & (capacity - 1);
            for (; table[slot] != 0; slot = (slot + 1) & (capacity - 1)) {
                const Entry &earlier = first[table[slot] - 1];
                if (earlier.hash == entry.hash
                    && nameOf(attributes[earlier.index]) == nameOf(attributes[entry.index]))
                    return true;
            }
            table[slot] = quint32(i + 1);
        }
    }
    return false;
}

} // namespace FastXml
