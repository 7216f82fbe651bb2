// SPDX-License-Identifier: Apache-2.0
// Tests of the catalogue: attributes, codec choice, insertion, merging and
// lookups, including lookups after the catalogue was changed.
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "tests/support/catalog_dump.h"
#include "tests/support/stderr_capture.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Drives MessageCatalog through its calls and compares what it holds afterwards with literal
// values, often as dumped text, so that a change in merging, order or lookup shows up as a changed
// string. Two small builders feed the tests: one makes a message with an optional place in a file
// and no translation, the other a message with a translation and no place. In the lookup tests the
// translation serves as a tag that tells which of several similar messages came back. Each test
// builds its own catalogues; what the tests share is the process, with its stderr and environment.
CatalogMessage message(const QString &context, const QString &source, const QString &comment = {},
    const QString &fileName = {}, int line = -1)
{
    return CatalogMessage(context, source, comment, QString(), fileName, line, QStringList());
}

// Leaves the file name empty and the line at -1, so a test that needs a location adds it
// afterwards. The translation is passed as a one-element list, even when it is the empty string.
CatalogMessage translated(const QString &context, const QString &source, const QString &comment,
    const QString &translation)
{
    return CatalogMessage(
        context, source, comment, QString(), QString(), -1, QStringList(translation));
}

TEST(MessageCatalogTest, Defaults)
{
    const MessageCatalog catalog;
    EXPECT_EQ("target= source= codec=ISO-8859-1 locations=2 extras={}", dumpAttributes(catalog));
    EXPECT_EQ(0, catalog.messageCount());
    EXPECT_TRUE(catalog.messages().isEmpty());
}

TEST(MessageCatalogTest, SelectCodec)
{
    struct Row {
        QByteArray name;
        QByteArray expected;
        QByteArray warning;
    };
    // Aliases must come out under the codec's canonical name. An unknown name and an empty one
    // both end at Latin-1, but the unknown one alone prints a warning.
    const Row rows[] = {
        { "UTF-8", "UTF-8", "" },
        { "utf8", "UTF-8", "" },
        { "latin1", "ISO-8859-1", "" },
        { "no-such-codec", "ISO-8859-1",
            "No QTextCodec for no-such-codec available. Using Latin1\n\n" },
        { "", "ISO-8859-1", "" },
    };
    for (const Row &row : rows) {
        MessageCatalog catalog;
        // Starting from a codec that no row expects makes each row prove that the call really set
        // something. Without it, the rows that end at ISO-8859-1 would also pass on a catalogue
        // that ignored the call and kept its default.
        catalog.selectCodec("UTF-16");
        // The capture begins after the preparatory selection, so just the output of the row's own
        // call is compared.
        StderrCapture capture;
        catalog.selectCodec(row.name);
        EXPECT_EQ(row.warning, capture.finish()) << row.name.constData();
        EXPECT_EQ(row.expected, catalog.codecName()) << row.name.constData();
    }
}

TEST(MessageCatalogTest, WarningChannel)
{
    // Qt's message handler settings must not change what is printed.
    qputenv("QT_MESSAGE_PATTERN", "[%{type}] %{message}");
    struct Row {
        QString text;
        QByteArray expected;
    };
    // One newline is added whatever the text holds: a text that already ends in one gets a second,
    // and an empty text still prints a line end.
    const Row rows[] = {
        { "plain", "plain\n" }, { "ends in a newline\n", "ends in a newline\n\n" }, { "", "\n" },
        { QString::fromUtf8("caf\xc3\xa9"), "caf\xc3\xa9\n" }, // local 8-bit is UTF-8 here
    };
    for (const Row &row : rows) {
        StderrCapture capture;
        printWarning(row.text);
        EXPECT_EQ(row.expected, capture.finish()) << row.text.toStdString();
    }
    // The environment belongs to the whole process, so the pattern must not outlive this test. The
    // loop uses EXPECT, which does not return on failure, so this line is reached even after a
    // mismatch.
    qunsetenv("QT_MESSAGE_PATTERN");
}

TEST(MessageCatalogTest, AddOrMerge)
{
    // The first message sets every field that later merges could disturb: a location, an extracted
    // comment, a translation and the finished state.
    MessageCatalog catalog;
    CatalogMessage first = message("C", "text", "", "a.php", 1);
    first.setExtraComment("a");
    first.setTranslation("kept");
    first.setType(MessageState::Finished);
    catalog.addOrMerge(first);

    // The steps run in order on the same catalogue, so each expected text includes the effect of
    // the steps before it; reordering them or adding one in the middle changes the later rows.
    struct Step {
        QString fileName;
        int line;
        QString extraComment;
        bool utf8;
        QString expected;
    };
    // Step one repeats a.php:1, which is not listed twice, and adds "b" below a separator. Step
    // two adds the same "b" again, since extracted comments are not checked for repeats. Step
    // three brings a new location and an empty comment, which adds no separator. Step four differs
    // from the stored message in its UTF-8 flag, which leaves both flags set.
    const Step steps[] = {
        { "a.php", 1, "b", false, "C|text||finished|[kept]|a.php:1 extracomment=a\n----------\nb" },
        { "a.php", 1, "b", false,
            "C|text||finished|[kept]|a.php:1 extracomment=a\n----------\nb\n----------\nb" },
        { "b.php", 1, "", false,
            "C|text||finished|[kept]|a.php:1 b.php:1 "
            "extracomment=a\n----------\nb\n----------\nb" },
        { "b.php", 1, "", true,
            "C|text||finished|[kept]|a.php:1 b.php:1 extracomment=a\n----------\nb\n----------\nb"
            " utf8 alsononutf8" },
    };
    for (const Step &step : steps) {
        CatalogMessage occurrence = message("C", "text", "", step.fileName, step.line);
        occurrence.setExtraComment(step.extraComment);
        occurrence.setUtf8(step.utf8);
        // A merge must not take over the translation of the new occurrence; the expected texts
        // keep [kept] and the finished state throughout.
        occurrence.setTranslation("ignored");
        catalog.addOrMerge(occurrence);
        // Stops the test here if the occurrence was appended instead of merged, because the
        // remaining steps assume a single message at index 0.
        ASSERT_EQ(1, catalog.messageCount());
        EXPECT_EQ(step.expected, dumpMessage(catalog.messageAt(0)))
            << step.fileName.toStdString() << ":" << step.line << " " << step.utf8;
    }

    // Only the primary location of the new occurrence is merged.
    CatalogMessage several = message("C", "text", "", "c.php", 3);
    several.addLocation("d.php", 4);
    catalog.addOrMerge(several);
    EXPECT_EQ("a.php:1 b.php:1 c.php:3", [&] {
        QStringList parts;
        for (const SourceLocation &l : catalog.messageAt(0).allLocations())
            parts.append(l.fileName + ':' + QString::number(l.lineNumber));
        return parts.join(' ');
    }());

    // Another identity is appended.
    catalog.addOrMerge(message("C", "text", "other comment", "a.php", 1));
    EXPECT_EQ(2, catalog.messageCount());

    // An empty extracted comment into an empty one stays empty; the first
    // non-empty one is taken over as it is.
    MessageCatalog fresh;
    fresh.addOrMerge(message("D", "x"));
    CatalogMessage withComment = message("D", "x");
    withComment.setExtraComment("first");
    fresh.addOrMerge(withComment);
    EXPECT_EQ("D|x||unfinished|[]| extracomment=first\n", dumpMessages(fresh));
}

TEST(MessageCatalogTest, Lookups)
{
    // Each translation is the index at which its message is appended, so the expected value of a
    // row names the exact entry found. Entries 0 and 4 share one identity, and entries 2 and 5 are
    // both context comments of "C"; the earlier one has to win in both cases.
    MessageCatalog catalog;
    catalog.append(translated("C", "s", "c1", "0"));
    catalog.append(translated("C", "s", "c2", "1"));
    catalog.append(translated("C", "", "context comment", "2"));
    CatalogMessage plural = translated("P", "n", "", "3");
    plural.setExtra(PluralSourceExtraKey, "ns");
    catalog.append(plural);
    catalog.append(translated("C", "s", "c1", "4")); // a later duplicate
    catalog.append(translated("C", "", "second context comment", "5"));

    struct Row {
        QString context, source, comment;
        QString expected; // translation of the message found, or "-"
    };
    // Matching is exact and case-sensitive. An empty comment is no wildcard when there is a source
    // text: "C", "s" with no comment finds nothing, although two messages with that source text
    // exist.
    const Row rows[] = {
        { "C", "s", "c1", "0" },
        { "C", "s", "c2", "1" },
        { "C", "s", "", "-" },
        { "C", "S", "c1", "-" },
        { "c", "s", "c1", "-" },
        { "C", "", "anything", "2" }, // an empty source text ignores the comment
        { "C", "", "", "2" },
        { "P", "n", "", "-" }, // the probe has no plural source text
        { "", "", "", "-" },
    };
    for (const Row &row : rows) {
        const std::string input
            = (row.context + "/" + row.source + "/" + row.comment).toStdString();
        // Starts as true so that a miss has to write false; a flag left alone would fail the "-"
        // rows.
        bool found = true;
        const CatalogMessage result = catalog.find(row.context, row.source, row.comment, &found);
        EXPECT_EQ(row.expected != "-", found) << input;
        EXPECT_EQ(row.expected != "-", catalog.contains(row.context, row.source, row.comment))
            << input;
        EXPECT_EQ(row.expected == "-" ? QString() : row.expected, result.translation()) << input;
        if (row.expected == "-") {
            EXPECT_EQ(dumpMessage(CatalogMessage()), dumpMessage(result)) << input;
        }
    }

    // The plural source text is part of the identity that indexOf compares: changing "ns" to
    // "other" loses the match. The translation is not part of it, so the probe with "x" still
    // finds entry 0, the first of the two duplicates.
    EXPECT_EQ(3, catalog.indexOf(plural));
    CatalogMessage otherPlural = plural;
    otherPlural.setExtra(PluralSourceExtraKey, "other");
    EXPECT_EQ(-1, catalog.indexOf(otherPlural));
    EXPECT_EQ(0, catalog.indexOf(translated("C", "s", "c1", "x")));

    bool found = false;
    EXPECT_TRUE(catalog.hasContextComment("C"));
    // Two context comments exist for "C"; the one at index 2 is returned, not the later one at 5.
    // The flag is true after this call, so the miss on "P" below must reset it.
    EXPECT_EQ("2", catalog.findContextComment("C", &found).translation());
    EXPECT_TRUE(found);
    EXPECT_FALSE(catalog.hasContextComment("P"));
    EXPECT_EQ(dumpMessage(CatalogMessage()), dumpMessage(catalog.findContextComment("P", &found)));
    EXPECT_FALSE(found);
}

TEST(MessageCatalogTest, FindByLocations)
{
    // The first two messages share y.php:5 and the comment "k", which makes the order of appending
    // decide between them. The third has an empty comment, to show that the comment has to match
    // as well.
    MessageCatalog catalog;
    CatalogMessage a = translated("C", "one", "k", "a");
    a.setLocations({ { "x.php", 1 }, { "y.php", 5 } });
    CatalogMessage b = translated("C", "two", "k", "b");
    b.setLocations({ { "y.php", 5 } });
    CatalogMessage c = translated("C", "three", "", "c");
    c.setLocations({ { "z.php", 7 } });
    catalog.append(a);
    catalog.append(b);
    catalog.append(c);

    struct Row {
        QString context, comment;
        SourceLocationList locations;
        QString expected;
    };
    // One shared location is enough: q.php:1 belongs to no message, but x.php:1 in the same list
    // finds "a". File name and line must both match, the name case-sensitively, and an empty list
    // matches nothing.
    const Row rows[] = {
        { "C", "k", { { "y.php", 5 } }, "a" }, // the first message wins
        { "C", "k", { { "q.php", 1 }, { "x.php", 1 } }, "a" },
        { "C", "k", { { "x.php", 2 } }, "-" },
        { "C", "k", { { "X.php", 1 } }, "-" },
        { "C", "k", {}, "-" },
        { "C", "", { { "z.php", 7 } }, "c" },
        { "C", "other", { { "z.php", 7 } }, "-" },
        { "D", "", { { "z.php", 7 } }, "-" },
    };
    for (const Row &row : rows) {
        QStringList parts;
        for (const SourceLocation &l : row.locations)
            parts.append(l.fileName + ':' + QString::number(l.lineNumber));
        const std::string input
            = (row.context + "/" + row.comment + "/" + parts.join(' ')).toStdString();
        bool found = true;
        const CatalogMessage result
            = catalog.findByLocations(row.context, row.comment, row.locations, &found);
        EXPECT_EQ(row.expected != "-", found) << input;
        EXPECT_EQ(row.expected == "-" ? QString() : row.expected, result.translation()) << input;
    }
}

TEST(MessageCatalogTest, LookupsFollowChanges)
{
    MessageCatalog catalog;
    catalog.append(translated("C", "s", "", "0"));
    catalog.append(translated("C", "t", "", "1"));
    catalog.append(translated("C", "s", "", "2"));

    // Index 0 was the first "s". Once it becomes "u", a lookup of "s" must move on to the later
    // duplicate at index 2 rather than report a miss or return the replaced message.
    catalog.replaceMessage(0, translated("C", "u", "", "0"));
    EXPECT_EQ("2", catalog.find("C", "s", "").translation());
    EXPECT_EQ(0, catalog.indexOf(translated("C", "u", "", "")));

    // Removing index 0 shifts the rest down by one: "t" goes from 1 to 0 and "s" from 2 to 1, and
    // indexOf must report the new positions.
    catalog.removeMessageAt(0);
    EXPECT_EQ(-1, catalog.indexOf(translated("C", "u", "", "")));
    EXPECT_EQ(1, catalog.indexOf(translated("C", "s", "", "")));
    EXPECT_EQ(0, catalog.indexOf(translated("C", "t", "", "")));

    // Context, source text and comment stay the same here and a location is added, so the lookup
    // by location has to notice a replacement that leaves the identity unchanged.
    CatalogMessage located = translated("C", "t", "", "1");
    located.addLocation("f.php", 3);
    catalog.replaceMessage(0, located);
    EXPECT_EQ("1", catalog.findByLocations("C", "", { { "f.php", 3 } }).translation());

    // Replacing the whole list must drop the old entries from the lookups by text and by location,
    // and make the new context comment findable.
    catalog.setMessages({ translated("D", "", "", "x") });
    EXPECT_FALSE(catalog.contains("C", "s", ""));
    EXPECT_TRUE(catalog.hasContextComment("D"));
    EXPECT_FALSE(catalog.findByLocations("C", "", { { "f.php", 3 } }, nullptr).hasTranslation());
}

TEST(MessageCatalogTest, CopiesAreIndependent)
{
    MessageCatalog original;
    original.setTargetLanguage("de");
    original.setSourceLanguage("en");
    original.setLocationStyle(LocationStyle::Relative);
    original.setExtras({ { "k", "v" } });
    original.append(message("C", "s", "", "a.php", 10));
    original.append(message("C", "t", "", "a.php", 20));

    MessageCatalog copy = original;
    copy.insertByLocation(message("C", "u", "", "a.php", 15));
    copy.removeMessageAt(0);
    copy.setTargetLanguage("fr");

    EXPECT_EQ(
        "target=de source=en codec=ISO-8859-1 locations=1 extras={k=v}", dumpAttributes(original));
    EXPECT_EQ("C|s||unfinished|[]|a.php:10\nC|t||unfinished|[]|a.php:20\n", dumpMessages(original));
    EXPECT_EQ(-1, original.indexOf(message("C", "u")));
    EXPECT_EQ("C|u||unfinished|[]|a.php:15\nC|t||unfinished|[]|a.php:20\n", dumpMessages(copy));
    EXPECT_EQ(0, copy.indexOf(message("C", "u")));

    // Lookups must work on the target of a move and of an assignment too. The last assignment
    // overwrites a catalogue that has already answered a lookup, so "u" at index 0 shows that
    // nothing of the previous content is used.
    MessageCatalog moved = std::move(copy);
    EXPECT_EQ(1, moved.indexOf(message("C", "t")));
    MessageCatalog assigned;
    assigned = original;
    EXPECT_EQ(1, assigned.indexOf(message("C", "t")));
    assigned = std::move(moved);
    EXPECT_EQ(0, assigned.indexOf(message("C", "u")));
}

TEST(MessageCatalogTest, MessagesStayValidUntilChange)
{
    MessageCatalog catalog;
    for (int i = 0; i < 10; ++i)
        catalog.insertByLocation(message("C", QString::number(i), "", "a.php", 10 - i));
    const QList<CatalogMessage> &list = catalog.messages();
    const CatalogMessage *first = &list.first();
    // Further const calls keep the list and its elements where they are.
    EXPECT_EQ(&list, &catalog.messages());
    EXPECT_EQ(first, &catalog.messages().first());
    EXPECT_EQ("9", catalog.messageAt(0).sourceText());
    EXPECT_EQ(1, catalog.messageAt(0).lineNumber());
    EXPECT_EQ(first, &catalog.messages().first());
    EXPECT_EQ(10, list.size());
}

// Storing in order moves the messages along the cycles of the permutation
// that insertions and removals made; the catalogue reads the same before
// and after, and every lookup finds its message where the list holds it.
TEST(MessageCatalogTest, StoreInOrderKeepsMessagesAndLookups)
{
    MessageCatalog catalog;
    for (int i = 0; i < 40; ++i)
        catalog.append(message("C", QStringLiteral("a%1").arg(i), "", "a.php", 10 * i));
    for (int i = 0; i < 60; ++i) {
        // Lines all over the file, so that new messages land between old ones.
        catalog.insertByLocation(
            message("C", QStringLiteral("b%1").arg(i), "", "a.php", (i * 37) % 400 + 1));
        // Removes a message after i = 3, 10, 17 and so on up to 59, nine in all, which leaves 40 +
        // 60 - 9 = 91 messages. Taking the index modulo the current count keeps it in range.
        if (i % 7 == 3)
            catalog.removeMessageAt((i * 13) % catalog.messageCount());
    }
    catalog.replaceMessage(5, translated("C", "replaced", "", "x"));
    const QString before = dumpMessages(catalog);

    catalog.storeInOrder();
    EXPECT_EQ(before.toStdString(), dumpMessages(catalog).toStdString());
    // The source texts are all different, so each message can be found at one index alone; with a
    // duplicate, indexOf would return the earlier position and the comparison with i would fail.
    const QList<CatalogMessage> &messages = catalog.messages();
    for (int i = 0; i < messages.size(); ++i)
        EXPECT_EQ(i, catalog.indexOf(messages.at(i))) << messages.at(i).sourceText().toStdString();
    // Inserting must still work after the reordering, and the new message must appear exactly once
    // in the dump.
    catalog.insertByLocation(message("C", "late", "", "a.php", 205));
    EXPECT_EQ(1, int(dumpMessages(catalog).count("late")));
}

} // namespace
