// SPDX-License-Identifier: Apache-2.0
// Tests of the merge of extracted messages into an existing catalogue.
#include "update-tool/merge_extracted.h"

#include "tests/support/catalog_dump.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace {

// Builds a message with its state set afterwards, since the constructor call leaves the state out.
// The default file and line (none and -1) stand for an entry without location, which the dumps
// show as an empty last field.
CatalogMessage message(const QString &context, const QString &source, MessageState state,
    const QStringList &translations, const QString &file = QString(), int line = -1)
{
    CatalogMessage result(context, source, QString(), QString(), file, line, translations);
    result.setType(state);
    return result;
}

// A message as the sources give it: unfinished and without translation. Tests that need another
// state or more fields change the returned copy before putting it into a catalogue.
CatalogMessage extractedMessage(const QString &context, const QString &source, int line,
    const QString &file = QStringLiteral("cart.php"))
{
    return message(context, source, MessageState::Unfinished, QStringList(), file, line);
}

// Adds the messages in list order. The order matters, because the expected dumps compare the
// sequence of the merged messages and not just their content.
MessageCatalog catalogOf(const QList<CatalogMessage> &messages)
{
    MessageCatalog catalog;
    for (const CatalogMessage &m : messages)
        catalog.append(m);
    return catalog;
}

// The defaults include Verbose and SimilarText, which some tests mask out, but neither
// DropObsolete nor LocationsNone, which others add.
const UpdateFlags defaults = defaultUpdateFlags();

// The catalogue of the worked example: two translated messages of cart.php
// and an obsolete one without location.
MessageCatalog cartExisting()
{
    return catalogOf({
        message("Cart", "Total: %1", MessageState::Finished, { "Summe: %1" }, "cart.php", 10),
        message(
            "Cart", "Remove item", MessageState::Finished, { "Artikel entfernen" }, "cart.php", 20),
        message("Cart", "Old label", MessageState::Obsolete, { "Alte Beschriftung" }),
    });
}

MessageCatalog cartExtracted()
{
    return catalogOf({
        extractedMessage("Cart", "Total: %1", 12),
        extractedMessage("Cart", "Remove items", 20),
        extractedMessage("Cart", "Checkout", 30),
    });
}

TEST(MergeExtracted, WorkedExample)
{
    QString report;
    MergeCounts counts;
    const MessageCatalog merged
        = mergeExtracted(cartExisting(), cartExtracted(), defaults, report, &counts);
    // The moved text keeps its translation and stays finished. "Remove items" takes over the
    // translation of "Remove item" but becomes unfinished, with the old text recorded for the
    // translator. "Checkout" finds nothing to borrow, and the obsolete entry stays as it was.
    EXPECT_EQ(dumpMessages(merged),
        "Cart|Total: %1||finished|[Summe: %1]|cart.php:12\n"
        "Cart|Remove items||unfinished|[Artikel entfernen]|cart.php:20 old=Remove item\n"
        "Cart|Checkout||unfinished|[]|cart.php:30\n"
        "Cart|Old label||obsolete|[Alte Beschriftung]|\n");
    EXPECT_EQ(report,
        "    Found 3 source text(s) (2 new and 1 already existing)\n"
        "    Similar-text heuristic provided 1 translation(s)\n");
    // "Remove items" counts as added although it received a translation, so added is 2 and similar
    // is 1. Nothing counts as obsoleted: "Remove item" was replaced by its changed text, and "Old
    // label" was obsolete before the merge.
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.known, 1);
    EXPECT_EQ(counts.obsoleted, 0);
    EXPECT_EQ(counts.similar, 1);
}

TEST(MergeExtracted, ReportIsAppendedAndLeftAloneWhenSilent)
{
    QString report = QStringLiteral("earlier\n");
    mergeExtracted(cartExisting(), cartExtracted(), defaults, report);
    EXPECT_TRUE(report.startsWith(QStringLiteral("earlier\n    Found 3")));

    // Without Verbose the heuristics still run, but nothing is reported.
    MessageCatalog existing
        = catalogOf({ message("A", "Save", MessageState::Finished, { "Speichern" }, "a.php", 1) });
    // "Save" in context B is at another place than the one in A, so its translation can come just
    // from the equal text.
    MessageCatalog extracted = catalogOf(
        { extractedMessage("A", "Save", 1, "a.php"), extractedMessage("B", "Save", 5) });
    // Starting from a non-empty string shows both that nothing is appended and that the report is
    // not cleared.
    QString silentReport = QStringLiteral("kept");
    // The flag is wrapped in UpdateFlags so that the complement is taken of the flag set and not
    // of a plain enum value.
    const MessageCatalog merged = mergeExtracted(
        existing, extracted, defaults & ~UpdateFlags(UpdateFlag::Verbose), silentReport);
    EXPECT_EQ(silentReport, "kept");
    EXPECT_EQ(dumpMessage(merged.messageAt(1)), "B|Save||unfinished|[Speichern]|cart.php:5");
}

TEST(MergeExtracted, NothingExtractedMakesEverythingObsolete)
{
    // One entry for each case: translated, already obsolete, untranslated, and a context comment,
    // which is a message with empty source text.
    const MessageCatalog existing = catalogOf({
        message("Cart", "Total", MessageState::Finished, { "Summe" }, "cart.php", 10),
        message("Cart", "Gone", MessageState::Obsolete, { "Weg" }),
        message("Cart", "Draft", MessageState::Unfinished, {}, "cart.php", 11),
        message("Cart", "", MessageState::Unfinished, {}),
    });
    QString report;
    const MessageCatalog merged = mergeExtracted(existing, MessageCatalog(), defaults, report);
    // Entries that become obsolete lose their locations but keep their translations, and even the
    // untranslated draft is kept. The context comment does not become obsolete; it ends up
    // finished.
    EXPECT_EQ(dumpMessages(merged),
        "Cart|Total||obsolete|[Summe]|\n"
        "Cart|Gone||obsolete|[Weg]|\n"
        "Cart|Draft||obsolete|[]|\n"
        "Cart|||finished|[]|\n");
    // The count is 2, for "Total" and "Draft". "Gone" was obsolete already and is not counted
    // again.
    EXPECT_EQ(report,
        "    Found 0 source text(s) (0 new and 0 already existing)\n"
        "    Kept 2 obsolete entries\n");

    QString dropReport;
    // The same merge with DropObsolete reports the two entries as removed instead of kept; the
    // returned catalogue is not looked at here.
    mergeExtracted(existing, MessageCatalog(), defaults | UpdateFlag::DropObsolete, dropReport);
    EXPECT_EQ(dropReport,
        "    Found 0 source text(s) (0 new and 0 already existing)\n"
        "    Removed 2 obsolete entries\n");
}

TEST(MergeExtracted, NewFileTakesEveryExtractedMessage)
{
    // A state other than unfinished shows that messages for an empty catalogue are taken over as
    // they are, not reset.
    CatalogMessage finished = extractedMessage("B", "Done", 3);
    finished.setType(MessageState::Finished);
    const MessageCatalog extracted = catalogOf({
        extractedMessage("A", "One", 1, "a.php"),
        finished,
        extractedMessage("A", "Two", 2, "a.php"),
    });
    QString report;
    const MessageCatalog merged = mergeExtracted(MessageCatalog(), extracted, defaults, report);
    // The extracted order is A, B, A, but the result keeps each context together: "Two" is placed
    // after "One" and before the message of B.
    EXPECT_EQ(dumpMessages(merged),
        "A|One||unfinished|[]|a.php:1\n"
        "A|Two||unfinished|[]|a.php:2\n"
        "B|Done||finished|[]|cart.php:3\n");
    EXPECT_EQ(report, "    Found 3 source text(s) (3 new and 0 already existing)\n");
}

TEST(MergeExtracted, FoundAgainTakesTheExtractedFields)
{
    // The extracted side differs from the existing one in every field set here: plural, encoding
    // mark, extra comment and a second location. The existing message has a translator comment
    // that the sources cannot supply.
    CatalogMessage pluralNow = extractedMessage("A", "%n item(s)", 7);
    pluralNow.setPlural(true);
    pluralNow.setUtf8(true);
    pluralNow.setExtraComment(QStringLiteral("count of items"));
    pluralNow.addLocation(QStringLiteral("other.php"), 3);
    CatalogMessage existingPlural
        = message("A", "%n item(s)", MessageState::Finished, { "%n Artikel" }, "cart.php", 5);
    existingPlural.setTranslatorComment(QStringLiteral("checked"));
    const MessageCatalog existing = catalogOf({
        existingPlural,
        message("A", "Back", MessageState::Obsolete, { "Zurück" }),
        message("A", "Next", MessageState::Finished, { "Weiter" }, "cart.php", 9),
    });
    const MessageCatalog extracted = catalogOf({
        pluralNow,
        extractedMessage("A", "Back", 8),
        extractedMessage("A", "Next", 9),
    });
    QString report;
    const MessageCatalog merged = mergeExtracted(existing, extracted, defaults, report);
    // Locations and extra comment come from the sources, translation and translator comment from
    // the existing file. The first message turned from singular to plural, so its finished
    // translation needs another look and becomes unfinished. "Back" returns from obsolete as
    // unfinished with its old translation, while "Next" is unchanged and stays finished.
    EXPECT_EQ(dumpMessages(merged),
        "A|%n item(s)||unfinished|[%n Artikel]|cart.php:7 other.php:3 "
        "extracomment=count of items translatorcomment=checked plural utf8\n"
        "A|Back||unfinished|[Zurück]|cart.php:8\n"
        "A|Next||finished|[Weiter]|cart.php:9\n");
    // The new text is "Back": an obsolete entry that is found again counts as new, not as already
    // existing.
    EXPECT_EQ(report, "    Found 3 source text(s) (1 new and 2 already existing)\n");
}

// All rows start from "Save file" at a.php:4 and put one other text at that same place, so the
// text and the flags alone decide whether the translation is carried over.
TEST(MergeExtracted, ChangedTextAtTheSamePlace)
{
    struct Row {
        const char *name;
        QString newText;
        UpdateFlags flags;
        QString expected;
        QString expectedReport;
    };
    // When the heuristic applies, one message remains and the old text goes into its old field.
    // When it does not, because the text is too different or the flag is off, the old entry
    // becomes obsolete with its translation and the new one starts empty. The first and third rows
    // have the same texts and differ just in the flag.
    const Row rows[] = {
        { "similar", QStringLiteral("Save files"), defaults,
            "A|Save files||unfinished|[Dateien speichern]|a.php:4 old=Save file\n",
            "    Found 1 source text(s) (1 new and 0 already existing)\n"
            "    Similar-text heuristic provided 1 translation(s)\n" },
        { "not similar", QStringLiteral("Close"), defaults,
            "A|Save file||obsolete|[Dateien speichern]|\n"
            "A|Close||unfinished|[]|a.php:4\n",
            "    Found 1 source text(s) (1 new and 0 already existing)\n"
            "    Kept 1 obsolete entries\n" },
        { "heuristic off", QStringLiteral("Save files"),
            defaults & ~UpdateFlags(UpdateFlag::SimilarText),
            "A|Save file||obsolete|[Dateien speichern]|\n"
            "A|Save files||unfinished|[]|a.php:4\n",
            "    Found 1 source text(s) (1 new and 0 already existing)\n"
            "    Kept 1 obsolete entries\n" },
    };
    for (const Row &row : rows) {
        const MessageCatalog existing = catalogOf({ message(
            "A", "Save file", MessageState::Finished, { "Dateien speichern" }, "a.php", 4) });
        const MessageCatalog extracted
            = catalogOf({ extractedMessage("A", row.newText, 4, "a.php") });
        QString report;
        const MessageCatalog merged = mergeExtracted(existing, extracted, row.flags, report);
        EXPECT_EQ(dumpMessages(merged), row.expected) << row.name;
        EXPECT_EQ(report, row.expectedReport) << row.name;
    }
}

// Two or three calls on one source line: the unchanged ones stay as they
// were, a changed one keeps its translation for review, every extracted text
// is in the result, and merging the result again changes nothing.
TEST(MergeExtracted, CallsSharingALine)
{
    // Short name that keeps the table rows readable.
    const MessageState F = MessageState::Finished;
    struct Row {
        const char *name;
        QList<CatalogMessage> existing;
        QList<CatalogMessage> extracted;
        QString expected;
    };
    const Row rows[] = {
        { "similar neighbour",
            { message("M", "Create Menu", F, { "Menü anlegen" }, "m.php", 5),
                message("M", "Save Menu", F, { "Menü speichern" }, "m.php", 5) },
            { extractedMessage("M", "Create Menu", 5, "m.php"),
                extractedMessage("M", "Save Meenu", 5, "m.php") },
            "M|Create Menu||finished|[Menü anlegen]|m.php:5\n"
            "M|Save Meenu||unfinished|[Menü speichern]|m.php:5 old=Save Menu\n" },
        { "dissimilar neighbour",
            { message("M", "Cancel", F, { "Abbrechen" }, "m.php", 7),
                message("M", "Delete Graph(s)", F, { "Graph(en) löschen" }, "m.php", 7) },
            { extractedMessage("M", "Cancel", 7, "m.php"),
                extractedMessage("M", "Delete Graphs", 7, "m.php") },
            "M|Cancel||finished|[Abbrechen]|m.php:7\n"
            "M|Delete Graphs||unfinished|[Graph(en) löschen]|m.php:7 old=Delete Graph(s)\n" },
        { "similar call inserted above",
            { message("M", "Remove item", F, { "Artikel entfernen" }, "m.php", 20) },
            { extractedMessage("M", "Remove items", 20, "m.php"),
                extractedMessage("M", "Remove item", 21, "m.php") },
            "M|Remove items||unfinished|[]|m.php:20\n"
            "M|Remove item||finished|[Artikel entfernen]|m.php:21\n" },
        { "both changed, each to its own",
            { message("M", "Open file", F, { "Datei öffnen" }, "m.php", 3),
                message("M", "Close file", F, { "Datei schließen" }, "m.php", 3) },
            { extractedMessage("M", "Close files", 3, "m.php"),
                extractedMessage("M", "Open files", 3, "m.php") },
            "M|Open files||unfinished|[Datei öffnen]|m.php:3 old=Open file\n"
            "M|Close files||unfinished|[Datei schließen]|m.php:3 old=Close file\n" },
        { "third call added beside two",
            { message("M", "Yes", F, { "Ja" }, "m.php", 9),
                message("M", "No", F, { "Nein" }, "m.php", 9) },
            { extractedMessage("M", "Yes", 9, "m.php"), extractedMessage("M", "No", 9, "m.php"),
                extractedMessage("M", "Yes!", 9, "m.php") },
            "M|Yes||finished|[Ja]|m.php:9\n"
            "M|No||finished|[Nein]|m.php:9\n"
            "M|Yes!||unfinished|[]|m.php:9\n" },
    };
    for (const Row &row : rows) {
        QString report;
        const MessageCatalog extracted = catalogOf(row.extracted);
        const MessageCatalog merged
            = mergeExtracted(catalogOf(row.existing), extracted, defaults, report);
        EXPECT_EQ(dumpMessages(merged), row.expected) << row.name;
        // The second merge takes the first result as the existing catalogue. Adapted texts are now
        // found under their new wording, and they have to stay unfinished and keep their old text.
        // The report collects both runs and is not compared.
        const MessageCatalog again = mergeExtracted(merged, extracted, defaults, report);
        EXPECT_EQ(dumpMessages(again), row.expected) << row.name;
    }
}

// The message has two extras, one that depends on the wording and one that does not, to show which
// of them the adaptation renames.
TEST(MergeExtracted, AdaptedPluralTextKeepsTheOldPluralSource)
{
    CatalogMessage old
        = message("A", "One file", MessageState::Finished, { "Eine Datei" }, "a.php", 2);
    old.setExtra(QStringLiteral("po-msgid_plural"), QStringLiteral("%n files"));
    old.setExtra(QStringLiteral("po-flags"), QStringLiteral("php-format"));
    const MessageCatalog existing = catalogOf({ old });
    const MessageCatalog extracted = catalogOf({ extractedMessage("A", "One file!", 2, "a.php") });
    QString report;
    const MessageCatalog merged = mergeExtracted(existing, extracted, defaults, report);
    // The old plural source no longer belongs to the new text, so it moves to po-old_msgid_plural,
    // in the way the old singular text moves to the old field. The flags extra is carried over
    // under its own name.
    EXPECT_EQ(dumpMessages(merged),
        "A|One file!||unfinished|[Eine Datei]|a.php:2 old=One file "
        "extras={po-flags=php-format,po-old_msgid_plural=%n files}\n");
}

// An existing plural message finds the extracted message of its texts,
// but is not the same message: the extracted one is added beside it. (Once
// found by the existing message alone, it was lost.)
TEST(MergeExtracted, PluralMessageDoesNotStandForTheSingularOne)
{
    CatalogMessage old
        = message("Shop", "%n item(s)", MessageState::Finished, { "%n Artikel" }, "f0.php", 4);
    // The plural source in the extras is the one thing that sets this message apart: context,
    // text, file and line equal those of the extracted message.
    old.setExtra(pluralSourceKey(), QStringLiteral("%n items"));
    const MessageCatalog existing = catalogOf({ old });
    const MessageCatalog extracted
        = catalogOf({ extractedMessage("Shop", "%n item(s)", 4, "f0.php") });
    QString report;
    const MessageCatalog merged = mergeExtracted(existing, extracted, defaults, report);
    // The count below would also hold for some other second message, so the lookup checks that the
    // singular text itself, with an empty comment, is there.
    EXPECT_TRUE(merged.contains(QStringLiteral("Shop"), QStringLiteral("%n item(s)"), QString()));
    EXPECT_EQ(merged.messageCount(), 2);
}

// The new messages are last in the extracted list and their contexts are mixed, so a place further
// up in the result can come just from their line numbers.
TEST(MergeExtracted, NewMessagesGoByLineOrAtTheEnd)
{
    const MessageCatalog existing = catalogOf({
        message("A", "First", MessageState::Finished, { "Erste" }, "a.php", 10),
        message("A", "Third", MessageState::Finished, { "Dritte" }, "a.php", 30),
        message("B", "Other", MessageState::Finished, { "Andere" }, "b.php", 5),
    });
    const MessageCatalog extracted = catalogOf({
        extractedMessage("A", "First", 10, "a.php"),
        extractedMessage("A", "Third", 30, "a.php"),
        extractedMessage("B", "Other", 5, "b.php"),
        extractedMessage("B", "Early", 1, "b.php"),
        extractedMessage("A", "Second", 20, "a.php"),
    });
    QString report;
    EXPECT_EQ(dumpMessages(mergeExtracted(existing, extracted, defaults, report)),
        "A|First||finished|[Erste]|a.php:10\n"
        "A|Second||unfinished|[]|a.php:20\n"
        "A|Third||finished|[Dritte]|a.php:30\n"
        "B|Early||unfinished|[]|b.php:1\n"
        "B|Other||finished|[Andere]|b.php:5\n");
    // With LocationsNone the lines do not decide the place. New messages go to the end in
    // extracted order, "Early" before "Second", even though this separates "Second" from its
    // context. The merge leaves the locations themselves in the messages, as the dump shows.
    EXPECT_EQ(dumpMessages(mergeExtracted(
                  existing, extracted, defaults | UpdateFlag::LocationsNone, report)),
        "A|First||finished|[Erste]|a.php:10\n"
        "A|Third||finished|[Dritte]|a.php:30\n"
        "B|Other||finished|[Andere]|b.php:5\n"
        "B|Early||unfinished|[]|b.php:1\n"
        "A|Second||unfinished|[]|a.php:20\n");
}

// An empty source text marks a comment on a whole context. Context A has one on both sides, B in
// the sources alone.
TEST(MergeExtracted, ContextCommentsFollowTheSources)
{
    CatalogMessage existingComment = message("A", "", MessageState::Unfinished, {});
    existingComment.setComment(QStringLiteral("old note"));
    CatalogMessage extractedComment = extractedMessage("A", "", 1);
    extractedComment.setComment(QStringLiteral("new note"));
    CatalogMessage otherComment = extractedMessage("B", "", 2);
    // The lambda keeps the report, which this test does not compare, out of the scope of the
    // checks.
    const MessageCatalog merged = [&] {
        QString report;
        return mergeExtracted(catalogOf({ existingComment }),
            catalogOf({ extractedComment, otherComment }), defaults, report);
    }();
    EXPECT_EQ(dumpMessages(merged),
        "A||new note|finished|[]|\n"
        "B|||unfinished|[]|cart.php:2\n");
}

// The extracted catalogue sets none of these attributes. Equality with the existing one therefore
// shows that they come from the existing file and are not overwritten by empty values.
TEST(MergeExtracted, FileAttributesAndExtrasAreCarriedOver)
{
    MessageCatalog existing = cartExisting();
    existing.setTargetLanguage(QStringLiteral("de"));
    existing.setSourceLanguage(QStringLiteral("en"));
    existing.setLocationStyle(LocationStyle::Relative);
    existing.selectCodec("UTF-8");
    ExtraMap extras;
    extras.insert(QStringLiteral("po-header-project"), QStringLiteral("shop 1.0"));
    extras.insert(QStringLiteral("reviewer"), QStringLiteral("Ada"));
    existing.setExtras(extras);
    QString report;
    const MessageCatalog merged = mergeExtracted(existing, cartExtracted(), defaults, report);
    EXPECT_EQ(dumpAttributes(merged), dumpAttributes(existing));
}

// A catalogue large enough that every pass and heuristic runs in many
// chunks: changed texts at their old places, new and dropped messages,
// numbers, texts shared by several contexts, plural sources.
std::pair<MessageCatalog, MessageCatalog> generatedCatalogues()
{
    // The standard fixes the output of mt19937 for a given seed, so the catalogues are the same on
    // every platform.
    std::mt19937 random(19);
    // Gives 0 to count - 1. The plain remainder is used because the results of the standard
    // distributions may differ between libraries.
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    MessageCatalog existing;
    MessageCatalog extracted;
    for (int i = 0; i < 6000; ++i) {
        const QString context = QStringLiteral("Context%1").arg(pick(40));
        const QString file = QStringLiteral("src/file%1.php").arg(pick(25));
        const int line = 1 + pick(400);
        // About a quarter of the texts differ from each other just in their numbers, such as "Item
        // 3 of 8" and "Item 12 of 5", which gives the number heuristic candidates. With 40
        // contexts and a limited set of texts, equal texts also turn up in several contexts.
        QString text = pick(4) == 0 ? QStringLiteral("Item %1 of %2").arg(pick(50)).arg(pick(9))
                                    : QStringLiteral("Text number %1").arg(pick(3000));
        CatalogMessage old(context, text, QString(), QString(), file, line, QStringList());
        // Values 0 to 5 give a translated message, about a third of them unfinished; 6 gives an
        // obsolete one with a translation; 7 to 9 leave the message untranslated.
        const int kind = pick(10);
        if (kind < 6) {
            old.setTranslation(QStringLiteral("Übersetzung %1").arg(i));
            old.setType(pick(3) == 0 ? MessageState::Unfinished : MessageState::Finished);
        } else if (kind == 6) {
            old.setType(MessageState::Obsolete);
            old.setTranslation(QStringLiteral("Alt %1").arg(i));
        }
        if (pick(50) == 0)
            old.setExtra(pluralSourceKey(), text + QStringLiteral("s"));
        // The same context and text can be drawn more than once, so repeated ones are merged as
        // occurrences of one message instead of being added as duplicates.
        existing.addOrMerge(old);
        // Decides what became of the text in the sources: 0 drops it, 1 changes it, 2 adds a note,
        // 3 adds a new text beside it, and 4 to 9 leave it as it is.
        const int change = pick(10);
        if (change == 0)
            continue; // dropped from the sources
        // An exclamation mark makes a changed text that is still similar to the old one. The line
        // moves down by 0 to 2, so some messages stay at their old place and others have moved.
        CatalogMessage now(context, change == 1 ? text + QStringLiteral("!") : text, QString(),
            QString(), file, line + pick(3), QStringList());
        if (change == 2)
            now.setExtraComment(QStringLiteral("note %1").arg(i));
        extracted.addOrMerge(now);
        if (change == 3) {
            // The running number makes this text unique, so no existing message has it, and it
            // lies one line below the old position of its neighbour.
            extracted.addOrMerge(CatalogMessage(context, QStringLiteral("New %1").arg(i), QString(),
                QString(), file, line + 1, QStringList()));
        }
    }
    return { existing, extracted };
}

TEST(MergeExtracted, EveryThreadCountGivesTheOneThreadMerge)
{
    const auto [existing, extracted] = generatedCatalogues();
    // Verbose is added explicitly so that the comparison of the reports does not depend on the
    // defaults.
    const UpdateFlags flags = defaults | UpdateFlag::Verbose;
    QString oneReport;
    MergeCounts oneCounts;
    const MessageCatalog one = mergeExtracted(existing, extracted, flags, oneReport, &oneCounts, 1);
    // The comparison below would prove little if no heuristic had found anything, so the test
    // stops here when the generated data gives them no work.
    ASSERT_GT(oneCounts.similar, 0);
    ASSERT_GT(oneCounts.sameText + oneCounts.number, 0);
    // An even split, an odd one that leaves chunks of uneven size, and 0 for every core.
    for (const int jobs : { 2, 7, 0 }) {
        QString report;
        MergeCounts counts;
        const MessageCatalog merged
            = mergeExtracted(existing, extracted, flags, report, &counts, jobs);
        EXPECT_EQ(dumpMessages(merged), dumpMessages(one)) << jobs;
        EXPECT_EQ(report, oneReport) << jobs;
        // These two counts do not appear in the report texts expected in the tests above, so they
        // are compared by themselves.
        EXPECT_EQ(counts.changed, oneCounts.changed) << jobs;
        EXPECT_EQ(counts.moved, oneCounts.moved) << jobs;
    }
}

} // namespace
