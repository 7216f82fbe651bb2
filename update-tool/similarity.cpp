// SPDX-License-Identifier: Apache-2.0
// The bigram measure behind the similar-text heuristic.
#include "update-tool/similarity.h"

#include <QByteArray>

#include <array>
#include <bitset>
#include <cstdlib>

namespace {

// Buckets of the bytes 0 to 127; a byte of 128 or more uses the bucket of the
// byte minus 128. Letters of both cases share a bucket, so case changes cost
// little, and rarely significant punctuation is folded into bucket 0.
constexpr std::array<unsigned char, 128> bigramBucket = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 2, 6, 7, 10, 12, 15, 19, 2, 6, 7, 10, 12, 15, 19, 0, //
    1, 3, 4, 5, 8, 9, 11, 13, 14, 16, 2, 6, 7, 10, 12, 15, //
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 10, 11, 12, 13, 14, //
    15, 12, 16, 17, 18, 19, 2, 10, 15, 7, 19, 2, 6, 7, 10, 0, //
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 10, 11, 12, 13, 14, //
    15, 12, 16, 17, 18, 19, 2, 10, 15, 7, 19, 2, 6, 7, 10, 0, //
};

using BigramSet = std::bitset<400>;

int bucketOf(unsigned char byte)
{
    return bigramBucket[byte & 0x7f];
}

BigramSet bigramsOf(const QString &text)
{
    BigramSet set;
    const QByteArray bytes = text.toUtf8();
    int previous = 0;
    for (const char byte : bytes) {
        const auto current = static_cast<unsigned char>(byte);
        if (current == 0)
            break;
        set.set(bucketOf(static_cast<unsigned char>(previous)) + 20 * bucketOf(current));
        previous = current;
    }
    return set;
}

} // namespace

int similarityScore(const QString &a, const QString &b)
{
    const BigramSet setA = bigramsOf(a);
    const BigramSet setB = bigramsOf(b);
    const int common = int((setA & setB).count());
    const int all = int((setA | setB).count());
    const int delta = std::abs(int(a.size()) - int(b.size()));
    return ((common + 1) * 1024) / (all + 2 * delta + 1);
}
