// SPDX-License-Identifier: Apache-2.0
// IdBuckets against a plain map of key to ids as the reference, through
// random adds and removes: ids under a key in the order added, none lost
// when removals move entries within the table.
#include "catalog/id_buckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

std::vector<int> idsUnder(const IdBuckets &buckets, size_t key)
{
    std::vector<int> ids;
    buckets.forEach(key, [&](int id) { ids.push_back(id); });
    return ids;
}

TEST(IdBuckets, AgreesWithAMapThroughAddsAndRemoves)
{
    std::mt19937_64 random(19);
    for (const size_t keyCount : { size_t(3), size_t(40), size_t(3000) }) {
        // Keys as the indexes make them, and a few that differ in one bit.
        std::vector<size_t> keys;
        for (size_t i = 0; i < keyCount; ++i)
            keys.push_back(i % 7 == 0 && !keys.empty() ? keys.back() ^ 1 : random());
        IdBuckets buckets;
        std::map<size_t, std::vector<int>> reference;
        for (int step = 0; step < 20000; ++step) {
            const size_t key = keys[random() % keys.size()];
            std::vector<int> &ids = reference[key];
            if (ids.empty() || random() % 3 != 0) {
                const int id = int(random() % 5000);
                buckets.add(key, id);
                ids.push_back(id);
            } else {
                const int id = ids[random() % ids.size()];
                buckets.remove(key, id);
                ids.erase(std::find(ids.begin(), ids.end(), id));
            }
            if (step % 97 == 0 || keyCount < 50) {
                for (const auto &[known, expected] : reference)
                    ASSERT_EQ(idsUnder(buckets, known), expected) << "step " << step;
            }
        }
        for (const auto &[known, expected] : reference)
            EXPECT_EQ(idsUnder(buckets, known), expected);
        buckets.clear();
        for (const auto &entry : reference)
            EXPECT_TRUE(idsUnder(buckets, entry.first).empty());
    }
}

TEST(IdBuckets, RemovingAnAbsentIdChangesNothing)
{
    IdBuckets buckets;
    buckets.remove(5, 1);
    buckets.add(5, 1);
    buckets.remove(5, 2);
    buckets.remove(6, 1);
    EXPECT_EQ(idsUnder(buckets, 5), std::vector<int> { 1 });
    buckets.add(5, 2);
    buckets.remove(5, 3);
    EXPECT_EQ(idsUnder(buckets, 5), (std::vector<int> { 1, 2 }));
}

} // namespace
