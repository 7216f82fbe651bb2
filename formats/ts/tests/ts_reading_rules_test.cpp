// SPDX-License-Identifier: Apache-2.0
// Tests of the attribute rules shared by both TS readers.
#include "formats/ts/ts_reading_rules.h"

#include <gtest/gtest.h>

#include <QString>

// The line parser takes the usual forms itself and leaves the rest to
// QStringView::toLongLong; both must read every text alike.
TEST(TsReadingRules, LinesParseAsQtParsesThem)
{
    const char *const texts[] = { "0", "7", "+0", "-0", "+3", "-2", "007", "+007", "123456789",
        "+123456789", "-123456789", "1234567890", "-2147483648", "2147483648",
        "+9223372036854775807", "9223372036854775808", " 7", "7 ", " +7 ", "+", "-", "++1", "+-1",
        "1a", "x", "1_000", "0x10", "\xd9\xa3", "\xef\xbc\x97" };
    for (const char *text : texts) {
        const QString line = QString::fromUtf8(text);
        bool ok = false;
        const qint64 value = QStringView(line).toLongLong(&ok);
        const LineAttribute parsed = parseLineAttribute(line);
        if (!ok) {
            EXPECT_EQ(parsed.kind, LineAttribute::Invalid) << text;
            continue;
        }
        EXPECT_NE(parsed.kind, LineAttribute::Missing) << text;
        if (parsed.kind != LineAttribute::Invalid) {
            EXPECT_EQ(parsed.value, value) << text;
        }
        const bool signedText
            = line.startsWith(QLatin1Char('+')) || line.startsWith(QLatin1Char('-'));
        if (signedText) {
            EXPECT_EQ(parsed.kind, LineAttribute::Relative) << text;
        }
    }
    EXPECT_EQ(parseLineAttribute(QString()).kind, LineAttribute::Missing);
}
