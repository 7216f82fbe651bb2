// SPDX-License-Identifier: Apache-2.0
// Tests of the message record: translations, locations and identity.
#include "catalog/catalog_message.h"
#include "tests/support/catalog_dump.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Exercises a catalogue message as a value: what it holds after construction, how its
// translations, extras and locations change, and when two messages count as the same. Expected
// results are mostly compact strings, built by dumpMessage for the whole record or by
// dumpLocations for the location list alone, so one comparison covers several fields. Locations
// are seen in two ways: a primary file name and line with a list of extra ones behind it, and
// allLocations, which joins the two. Tests driven by a Row or Step table stream the input of the
// failing entry into the message.
QString dumpLocations(const SourceLocationList &locations)
{
    QStringList parts;
    for (const SourceLocation &location : locations)
        parts.append(location.fileName + QLatin1Char(':') + QString::number(location.lineNumber));
    return parts.join(QLatin1Char(' '));
}

TEST(CatalogMessageTest, DefaultMessage)
{
    const CatalogMessage message;
    // The dump runs context, source text, comment, state, translations in brackets, then
    // locations, so a default message shows just its state and an empty bracket pair.
    EXPECT_EQ("|||unfinished|[]|", dumpMessage(message));
    EXPECT_EQ(-1, message.lineNumber());
    // With no translations stored, translation() yields an empty string, so callers need not check
    // the list first.
    EXPECT_EQ(QString(), message.translation());
    EXPECT_FALSE(message.hasTranslation());
    EXPECT_TRUE(message.allLocations().isEmpty());
    EXPECT_EQ(MessageState::Unfinished, message.type());
}

TEST(CatalogMessageTest, ConstructorSetsSevenFields)
{
    // Arguments are context, source text, comment, user data, file name, line, translations. User
    // data comes before the file name here, though the dump prints it last.
    const CatalogMessage message(
        "Ctx", "Source", "Comment", "data", "a.php", 7, QStringList { "one", "two" });
    EXPECT_EQ(
        "Ctx|Source|Comment|unfinished|[one,two]|a.php:7 userdata=data", dumpMessage(message));
    // With several plural forms, translation() is the first one.
    EXPECT_EQ("one", message.translation());
}

TEST(CatalogMessageTest, Translations)
{
    struct Row {
        QStringList translations;
        bool hasTranslation;
    };
    // One non-empty form at any position is enough; a list made up of empty strings counts as
    // untranslated, whatever its length.
    const Row rows[] = {
        { {}, false },
        { { "" }, false },
        { { "", "", "" }, false },
        { { "", "", "x" }, true },
        { { "x", "" }, true },
    };
    for (const Row &row : rows) {
        CatalogMessage message;
        message.setTranslations(row.translations);
        EXPECT_EQ(row.hasTranslation, message.hasTranslation())
            << row.translations.join(QLatin1Char(',')).toStdString();
    }

    CatalogMessage plural;
    plural.setPlural(true);
    plural.setTranslations({ "a", "b", "c" });
    // setTranslation replaces the whole list, even on a plural message: the three forms a, b, c
    // become the single z.
    plural.setTranslation("z");
    EXPECT_EQ(QStringList { "z" }, plural.translations());
}

TEST(CatalogMessageTest, Locations)
{
    // Each step adds one location; the dump shows allLocations afterwards.
    struct Step {
        bool once;
        QString fileName;
        int line;
        QString expected;
    };
    // The steps act on one message, so each expected string contains the effect of the rows before
    // it and rows can't be reordered. The last row shows that file names are compared with case:
    // A.php:5 is new although a.php:5 is there.
    const Step steps[] = {
        { false, "", 3, "primary :3" }, // an empty name still fills the primary location
        { false, "", 4, "primary :4" }, // ... and is set again, as the name is still empty
        { false, "a.php", 5, "a.php:5" },
        { false, "a.php", 5, "a.php:5 a.php:5" }, // no duplicate check
        { true, "a.php", 5, "a.php:5 a.php:5" },
        { true, "a.php", 6, "a.php:5 a.php:5 a.php:6" },
        { true, "b.php", 5, "a.php:5 a.php:5 a.php:6 b.php:5" },
        { true, "b.php", 5, "a.php:5 a.php:5 a.php:6 b.php:5" },
        { true, "A.php", 5, "a.php:5 a.php:5 a.php:6 b.php:5 A.php:5" },
    };
    CatalogMessage message;
    for (const Step &step : steps) {
        if (step.once)
            message.addLocationOnce(step.fileName, step.line);
        else
            message.addLocation(step.fileName, step.line);
        // While the primary file name is empty, the line is read directly, so that the first two
        // steps can show which line was stored.
        const QString actual = message.fileName().isEmpty()
            ? QStringLiteral("primary :%1").arg(message.lineNumber())
            : dumpLocations(message.allLocations());
        EXPECT_EQ(step.expected, actual)
            << (step.once ? "once " : "") << step.fileName.toStdString() << ":" << step.line;
    }

    CatalogMessage fresh;
    // On a message without locations, addLocationOnce fills the primary one and leaves the extra
    // list empty.
    fresh.addLocationOnce("c.php", 9);
    EXPECT_EQ("c.php", fresh.fileName());
    EXPECT_EQ(9, fresh.lineNumber());
    EXPECT_TRUE(fresh.extraLocations().isEmpty());
}

TEST(CatalogMessageTest, SetLocations)
{
    // a.php occurs twice with different lines; both entries must stay, in this order.
    const SourceLocationList three { { "a.php", 1 }, { "b.php", 2 }, { "a.php", 3 } };
    CatalogMessage message;
    message.setLocations(three);
    EXPECT_EQ("a.php", message.fileName());
    EXPECT_EQ(1, message.lineNumber());
    EXPECT_EQ(2, message.extraLocations().size());
    EXPECT_EQ(three, message.allLocations());

    // An empty list also resets the primary location to the default, an empty name and line -1.
    message.setLocations({});
    EXPECT_EQ(QString(), message.fileName());
    EXPECT_EQ(-1, message.lineNumber());
    EXPECT_TRUE(message.allLocations().isEmpty());
}

// sameLocations and setLocationsOf skip building the lists of
// allLocations(); they must agree with it, also for messages with further
// locations but no primary one.
TEST(CatalogMessageTest, LocationShortcutsAgreeWithAllLocations)
{
    const auto with = [](const QString &fileName, int line, const SourceLocationList &further) {
        CatalogMessage message;
        // An empty name leaves the primary location unset, and line is then ignored. The further
        // locations are set second because setLocations replaces the whole list.
        if (!fileName.isEmpty())
            message.setLocations({ { fileName, line } });
        message.setExtraLocations(further);
        return message;
    };
    // Some entries hold the same locations in different places: a.php:1 is the primary one in the
    // second entry and the sole further one in the seventh. The fifth and eighth do the same with
    // a.php:1 and b.php:2.
    const QList<CatalogMessage> messages = {
        CatalogMessage(),
        with("a.php", 1, {}),
        with("a.php", 2, {}),
        with("b.php", 1, {}),
        with("a.php", 1, { { "b.php", 2 } }),
        with("a.php", 1, { { "b.php", 3 } }),
        with(QString(), -1, { { "a.php", 1 } }),
        with(QString(), -1, { { "a.php", 1 }, { "b.php", 2 } }),
        with(QString(), -1, { { "b.php", 2 } }),
    };
    for (const CatalogMessage &a : messages) {
        CatalogMessage copied = CatalogMessage(QStringLiteral("C"), QStringLiteral("text"),
            QString(), QStringLiteral("old.php"), QString(), 9, QStringList());
        copied.setLocationsOf(a);
        EXPECT_EQ(copied.allLocations(), a.allLocations());
        // Comparing joined lists would not show how they are split. Setting the joined list
        // through setLocations gives the split to expect: for an entry with further locations
        // only, the first of them becomes the primary one.
        CatalogMessage expected = copied;
        expected.setLocations(a.allLocations());
        EXPECT_EQ(copied.fileName(), expected.fileName());
        EXPECT_EQ(copied.lineNumber(), expected.lineNumber());
        EXPECT_EQ(copied.extraLocations(), expected.extraLocations());
        // The inner loop covers both orders of a pair and a message against itself.
        for (const CatalogMessage &b : messages)
            EXPECT_EQ(sameLocations(a, b), a.allLocations() == b.allLocations());
    }
}

TEST(CatalogMessageTest, Extras)
{
    CatalogMessage message;
    EXPECT_EQ(QString(), message.extra("k"));
    message.setExtra("k", "1");
    message.setExtra("k", "2");
    EXPECT_EQ("2", message.extra("k"));
    message.removeExtra("k");
    // Removing a key that is not there is harmless.
    message.removeExtra("missing");
    EXPECT_TRUE(message.extras().isEmpty());
}

TEST(CatalogMessageTest, Identity)
{
    struct Side {
        QString context, source, comment, plural;
    };
    struct Row {
        Side a, b;
        bool same;
    };
    // With a source text, the comment is part of the identity; with an empty one it is ignored, as
    // in the first row. The plural source counts in both cases, and the comparison respects case.
    const Row rows[] = {
        { { "C", "", "x", "" }, { "C", "", "y", "" }, true },
        { { "C", "s", "x", "" }, { "C", "s", "y", "" }, false },
        { { "C", "s", "x", "" }, { "C", "s", "x", "" }, true },
        { { "C", "s", "", "p" }, { "C", "s", "", "" }, false },
        { { "C", "s", "", "p" }, { "C", "s", "", "p" }, true },
        { { "C", "", "", "p" }, { "C", "", "", "q" }, false },
        { { "C", "s", "", "" }, { "c", "s", "", "" }, false },
        { { "C", "s", "", "" }, { "C", "S", "", "" }, false },
        { { "", "", "", "" }, { "", "", "", "" }, true },
    };
    for (const Row &row : rows) {
        auto make = [](const Side &side) {
            CatalogMessage message(
                side.context, side.source, side.comment, QString(), QString(), -1, QStringList());
            // An empty plural leaves the key unset; an empty value under the key is checked after
            // the loop.
            if (!side.plural.isEmpty())
                message.setExtra(PluralSourceExtraKey, side.plural);
            // Fields outside the identity never matter.
            message.setTranslation(side.comment + side.plural);
            message.setId(side.comment);
            message.addLocation(side.comment, 1);
            return message;
        };
        const CatalogMessage a = make(row.a), b = make(row.b);
        const std::string input
            = dumpMessage(a).toStdString() + " / " + dumpMessage(b).toStdString();
        EXPECT_EQ(row.same, sameMessage(a, b)) << input;
        EXPECT_EQ(row.same, sameMessage(b, a)) << input;
        // Hashes are compared only if the comments match too, which leaves out the first row: same
        // identity, comments x and y.
        if (row.same && a.comment() == b.comment()) {
            EXPECT_EQ(messageHash(a), messageHash(b)) << input;
        }
    }

    // A missing plural key and an empty one are the same identity.
    CatalogMessage withEmptyKey("C", "s", "", QString(), QString(), -1, QStringList());
    withEmptyKey.setExtra(PluralSourceExtraKey, QString());
    const CatalogMessage withoutKey("C", "s", "", QString(), QString(), -1, QStringList());
    EXPECT_TRUE(sameMessage(withEmptyKey, withoutKey));
    EXPECT_EQ(messageHash(withEmptyKey), messageHash(withoutKey));
}

TEST(CatalogMessageTest, CopyIsIndependent)
{
    CatalogMessage original("C", "s", "c", "u", "f.php", 2, QStringList { "t" });
    original.setExtra("k", "v");
    CatalogMessage copy = original;
    // These changes touch the translation list, an extra value and the location list; the
    // original's dump must show none of them.
    copy.setTranslation("other");
    copy.setExtra("k", "w");
    copy.addLocation("g.php", 3);
    EXPECT_EQ("C|s|c|unfinished|[t]|f.php:2 userdata=u extras={k=v}", dumpMessage(original));
    EXPECT_EQ(
        "C|s|c|unfinished|[other]|f.php:2 g.php:3 userdata=u extras={k=w}", dumpMessage(copy));
}

} // namespace
