// SPDX-License-Identifier: Apache-2.0
// Tests of the bigram similarity score.
#include "tests/support/qt_printers.h"
#include "update-tool/similarity.h"

#include <gtest/gtest.h>

namespace {

struct ScoreRow {
    QString a;
    QString b;
    int expected;
};

TEST(SimilarityScore, MatchesKnownScores)
{
    const ScoreRow rows[] = {
        { QStringLiteral("Remove item"), QStringLiteral("Remove items"), 804 },
        { QStringLiteral("Save file"), QStringLiteral("Save files"), 787 },
        { QStringLiteral("Open"), QStringLiteral("Close"), 85 },
        { QStringLiteral("Hello"), QStringLiteral("World"), 93 },
        { QString(), QString(), 1024 },
        { QStringLiteral("same"), QStringLiteral("same"), 1024 },
        { QString(), QStringLiteral("abc"), 102 },
        { QStringLiteral("abc"), QStringLiteral("xyz"), 146 },
        // Letters of both cases share a bucket; only the length counts then.
        { QStringLiteral("ABC"), QStringLiteral("abc"), 1024 },
        // The bigrams stop at U+0000, the length difference does not (3 units).
        { QString::fromUtf16(u"ab\0cd", 5), QStringLiteral("ab"), 341 },
        // Bytes of 128 or more fold onto the ASCII buckets: "ä" is C3 A4.
        { QStringLiteral("\u00e4"), QStringLiteral("C$"), 614 },
    };
    for (const ScoreRow &row : rows) {
        EXPECT_EQ(similarityScore(row.a, row.b), row.expected)
            << qPrintable(row.a) << " / " << qPrintable(row.b);
        EXPECT_EQ(similarityScore(row.b, row.a), row.expected)
            << qPrintable(row.b) << " / " << qPrintable(row.a);
    }
}

TEST(SimilarityScore, ThresholdSeparatesTheExamples)
{
    EXPECT_EQ(similarityThreshold, 190);
    EXPECT_GE(similarityScore(QStringLiteral("Remove item"), QStringLiteral("Remove items")),
        similarityThreshold);
    EXPECT_LT(
        similarityScore(QStringLiteral("Open"), QStringLiteral("Close")), similarityThreshold);
}

} // namespace
