// Repeated attribute names: the names are hashed with the process's seed
// (so a document cannot be made to collide), partitioned by the hash's top
// bits into buckets of about a thousand names, and each bucket is checked
// with a small open-addressing table. Every pass streams through memory and
// each table stays in cache, so the time grows with the count and not faster.
#include "formats/ts/ts_repeated_names.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <vector>

namespace FastXml {

namespace {

QByteArrayView nameOf(const Attribute &attribute)
{
    return QByteArrayView(attribute.name.begin, attribute.name.size());
}

struct Entry {
    size_t hash;
    qsizetype index;
};

} // namespace

bool hasRepeatedName(const Attribute *attributes, qsizetype count)
{
    const size_t seed = QHashSeed::globalSeed();
    constexpr qsizetype namesPerBucket = 1024;
    constexpr int maximumBucketBits = 12;
    int bucketBits = 0;
    while (bucketBits < maximumBucketBits && (qsizetype(1) << bucketBits) * namesPerBucket < count)
        ++bucketBits;
    const auto bucketOf = [bucketBits](size_t hash) {
        return bucketBits == 0 ? size_t(0) : hash >> (sizeof(size_t) * 8 - bucketBits);
    };

    // Hashed twice (counting, then placing) rather than stored: cheaper than
    // another pass over memory.
    std::vector<qsizetype> starts((size_t(1) << bucketBits) + 1, 0);
    for (qsizetype i = 0; i < count; ++i)
        ++starts[bucketOf(qHash(nameOf(attributes[i]), seed)) + 1];
    for (size_t bucket = 1; bucket < starts.size(); ++bucket)
        starts[bucket] += starts[bucket - 1];
    std::vector<Entry> entries(size_t(count), Entry {});
    std::vector<qsizetype> next(starts.begin(), starts.end() - 1);
    for (qsizetype i = 0; i < count; ++i) {
        const size_t hash = qHash(nameOf(attributes[i]), seed);
        entries[size_t(next[bucketOf(hash)]++)] = Entry { hash, i };
    }

    std::vector<const Entry *> table;
    for (size_t bucket = 0; bucket + 1 < starts.size(); ++bucket) {
        const qsizetype size = starts[bucket + 1] - starts[bucket];
        size_t capacity = 1;
        while (capacity < size_t(size) * 2)
            capacity *= 2;
        table.assign(capacity, nullptr);
        for (qsizetype i = starts[bucket]; i < starts[bucket + 1]; ++i) {
            const Entry &entry = entries[size_t(i)];
            size_t slot = entry.hash & (capacity - 1);
            for (; table[slot]; slot = (slot + 1) & (capacity - 1)) {
                if (table[slot]->hash == entry.hash
                    && nameOf(attributes[table[slot]->index]) == nameOf(attributes[entry.index]))
                    return true;
            }
            table[slot] = &entry;
        }
    }
    return false;
}

} // namespace FastXml
