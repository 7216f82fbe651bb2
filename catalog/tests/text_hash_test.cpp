// SPDX-License-Identifier: Apache-2.0
// textHash: a text hashes alike wherever its characters lie, and the texts
// an index meets side by side (prefixes, one character apart) do not collide.
#include "catalog/text_hash.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

TEST(TextHash, ViewsIntoLongerTextsHashLikeCopies)
{
    const QString text = QStringLiteral("app/views/checkout/payment.php\u00e9\u4e2d");
    for (qsizetype from = 0; from < text.size(); ++from) {
        for (qsizetype length = 0; from + length <= text.size(); ++length) {
            const QStringView view = QStringView(text).mid(from, length);
            const QString copy = view.toString();
            EXPECT_EQ(textHash(view, 7), textHash(copy, 7)) << from << ' ' << length;
        }
    }
}

TEST(TextHash, NeighbouringTextsDiffer)
{
    QSet<size_t> seen;
    QStringList texts { QString(), QString(QChar(0)), QString(2, QChar(0)) };
    for (int length = 1; length <= 24; ++length)
        texts << QString(length, QLatin1Char('a')) << QString(length - 1, QLatin1Char('a')) + 'b';
    for (const QString &text : texts)
        seen.insert(textHash(text));
    EXPECT_EQ(seen.size(), texts.size());
    EXPECT_NE(textHash(QStringLiteral("Save"), 1), textHash(QStringLiteral("Save"), 2));
    EXPECT_NE(intHash(1, 0), intHash(2, 0));
}
