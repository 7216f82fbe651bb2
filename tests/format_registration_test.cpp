// SPDX-License-Identifier: Apache-2.0
// Checks that the built-in formats survive static linking and register in the
// order both programs rely on.
#include "catalog/format_registry.h"

#include <gtest/gtest.h>

#include <QStringList>

// Flattens each registered handler into one text row and compares the whole list as a single
// string, so a missing, extra, moved or changed handler fails the test.
TEST(FormatRegistration, BuiltInFormatsInRegistryOrder)
{
    QStringList rows;
    for (const FormatHandler &handler : formatHandlers()) {
        // Extension and description go in through one arg call, so a percent marker inside either
        // text is not replaced; each later call fills the lowest marker left.
        rows.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(handler.extension, handler.description)
                        .arg(handler.loader ? "load" : "-")
                        .arg(handler.saver ? "save" : "-")
                        .arg(int(handler.fileKind))
                        .arg(handler.priority));
    }
    // Columns four to six are the saver, the file kind as a number and the priority.
    const QStringList expected = {
        QStringLiteral("php|PHP source files|load|-|0|0"),
        QStringLiteral("phm|Compiled PHP translations|-|save|2|0"),
        QStringLiteral("ts11|Qt translation sources (format 1.1)|load|save|1|-1"),
        QStringLiteral("ts20|Qt translation sources (format 2.0)|load|save|1|-1"),
        QStringLiteral("ts|Qt translation sources (latest format)|load|save|1|0"),
        QStringLiteral("po|GNU gettext translation catalogues|load|save|1|1"),
        QStringLiteral("pot|GNU gettext translation templates|load|save|1|1"),
    };
    EXPECT_EQ(
        expected.join(QLatin1Char('\n')).toStdString(), rows.join(QLatin1Char('\n')).toStdString());
}
