// SPDX-License-Identifier: Apache-2.0
// Tests of the format registry: insertion rule, choice of format by file
// name and lookup by name. The registry is process-wide, so this program
// registers stand-ins for the built-in formats once, under their real names,
// and gives every other test handler a name of its own.
#include "catalog/format_registry.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

FormatHandler makeHandler(const QString &extension, FormatFileKind kind, int priority)
{
    FormatHandler handler;
    handler.extension = extension;
    handler.description = extension + QStringLiteral(" files");
    handler.fileKind = kind;
    handler.priority = priority;
    return handler;
}

// Registers php, phm, ts11, ts20, ts in the order the programs do.
void registerBuiltinStandIns()
{
    static const bool registered = [] {
        addFormatHandler(makeHandler("php", FormatFileKind::SourceFiles, 0));
        addFormatHandler(makeHandler("phm", FormatFileKind::CompiledTranslations, 0));
        addFormatHandler(makeHandler("ts11", FormatFileKind::TranslationSources, -1));
        addFormatHandler(makeHandler("ts20", FormatFileKind::TranslationSources, -1));
        addFormatHandler(makeHandler("ts", FormatFileKind::TranslationSources, 0));
        return true;
    }();
    (void)registered;
}

// The registered extensions that start with prefix, in registry order.
QString extensionsStartingWith(const QString &prefix)
{
    QStringList names;
    for (const FormatHandler &handler : formatHandlers()) {
        if (handler.extension.startsWith(prefix))
            names.append(handler.extension);
    }
    return names.join(QLatin1Char(' '));
}

TEST(FormatRegistryTest, BuiltinOrder)
{
    registerBuiltinStandIns();
    QStringList names;
    for (const FormatHandler &handler : formatHandlers())
        names.append(handler.extension);
    EXPECT_EQ("php phm ts11 ts20 ts", names.mid(0, 5).join(QLatin1Char(' ')));
}

TEST(FormatRegistryTest, InsertionRule)
{
    registerBuiltinStandIns();
    struct Registration {
        const char *suffix;
        FormatFileKind kind;
        int priority;
    };
    struct Row {
        QList<Registration> registrations;
        QString expected;
    };
    const FormatFileKind sources = FormatFileKind::TranslationSources;
    const QList<Row> rows = {
        { { { "a", sources, 0 }, { "b", sources, -1 } }, "b a" },
        { { { "a", sources, -1 }, { "b", sources, -1 } }, "a b" },
        { { { "a", sources, 1 }, { "b", sources, 0 }, { "c", sources, 0 }, { "d", sources, 2 } },
            "b c a d" },
        { { { "a", sources, -2147483647 - 1 }, { "b", sources, 2147483647 }, { "c", sources, -1 } },
            "a c b" },
    };
    int rowNumber = 0;
    for (const Row &row : rows) {
        const QString prefix = QStringLiteral("rule%1-").arg(rowNumber++);
        QStringList input;
        for (const Registration &registration : row.registrations) {
            addFormatHandler(makeHandler(prefix + QLatin1String(registration.suffix),
                registration.kind, registration.priority));
            input.append(QStringLiteral("%1(%2,%3)")
                             .arg(QLatin1String(registration.suffix))
                             .arg(int(registration.kind))
                             .arg(registration.priority));
        }
        QStringList expected = row.expected.split(QLatin1Char(' '));
        for (QString &name : expected)
            name.prepend(prefix);
        EXPECT_EQ(expected.join(QLatin1Char(' ')), extensionsStartingWith(prefix))
            << input.join(' ').toStdString();
    }
}

TEST(FormatRegistryTest, FormatForFileName)
{
    registerBuiltinStandIns();
    struct Row {
        QString fileName, format, expected;
    };
    const Row rows[] = {
        { "a.TS", "auto", "ts" },
        { "a.ts11", "auto", "ts11" },
        { "a.Ts20", "auto", "ts20" },
        { "a.php", "auto", "php" },
        { "dir/a.html.php", "auto", "php" },
        { "a.PHM", "auto", "phm" },
        { "a.xml", "auto", "ts" },
        { "-", "auto", "ts" },
        { "", "auto", "ts" },
        { "php", "auto", "ts" }, // the extension must follow a dot
        { "a.tsx", "auto", "ts" }, // nothing matches, so the default
        { "a.ts", "phm", "phm" }, // any other format name is kept
        { "a.ts", "nosuch", "nosuch" },
        { "a.ts", "Auto", "Auto" },
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.expected, formatForFileName(row.fileName, row.format))
            << row.fileName.toStdString() << " " << row.format.toStdString();
    }
}

TEST(FormatRegistryTest, FindFormatHandler)
{
    registerBuiltinStandIns();
    const FormatHandler *handler = findFormatHandler("ts20");
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ("ts20", handler->extension);
    EXPECT_EQ(nullptr, findFormatHandler("TS20")); // exact, case-sensitive
    EXPECT_EQ(nullptr, findFormatHandler("auto"));
    EXPECT_EQ(nullptr, findFormatHandler(""));
}

} // namespace
