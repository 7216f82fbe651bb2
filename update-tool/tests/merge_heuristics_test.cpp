// SPDX-License-Identifier: Apache-2.0
// Tests of the same-text and number heuristics and their number helpers.
#include "update-tool/merge_heuristics.h"

#include "tests/support/catalog_dump.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Builds one row of a test catalogue. The state is set after construction because the constructor
// call carries none, and nothing here ties it to the translations: a Finished message with no
// translation is a possible row, and one test uses it.
CatalogMessage message(const QString &context, const QString &source, MessageState state,
    const QStringList &translations, const QString &comment = QString())
{
    CatalogMessage result(context, source, comment, QString(), QString(), -1, translations);
    result.setType(state);
    return result;
}

// The plural flag is independent of the number of translations. A row from message() with two
// translations is still not plural, and some tests rely on that, so rows that must count as plural
// are built here.
CatalogMessage pluralMessage(const QString &context, const QString &source, MessageState state,
    const QStringList &translations)
{
    CatalogMessage result = message(context, source, state, translations);
    result.setPlural(true);
    return result;
}

// Appends in list order, so the n-th row of a test is messageAt(n). The order matters to tests in
// which a later message wins over an earlier one.
MessageCatalog catalogOf(const QList<CatalogMessage> &messages)
{
    MessageCatalog catalog;
    for (const CatalogMessage &m : messages)
        catalog.append(m);
    return catalog;
}

// No translation at all, which differs from a list holding one empty form.
const QStringList none;

// The length expected is that of the run starting exactly at position, which may also be the end
// of the text.
struct RunRow {
    QString text;
    int position;
    int expected;
};

TEST(NumberRunLength, FindsWholeNumbers)
{
    // Two separators between digits are bridged, so "1..2" is one run of 4, but three are not, so
    // "1...2" stops after 1. Separators at the end do not count ("12." gives 2) and a letter ends
    // the run ("1a2" gives 1). A start on a letter, at the end of the text or in an empty text
    // gives 0.
    const RunRow rows[] = {
        { QStringLiteral("3.14"), 0, 4 },
        { QStringLiteral("1, 2"), 0, 4 },
        { QStringLiteral("1..2"), 0, 4 },
        { QStringLiteral("1...2"), 0, 1 },
        { QStringLiteral("12."), 0, 2 },
        { QStringLiteral("a1"), 1, 1 },
        { QStringLiteral("a1"), 2, 0 },
        { QStringLiteral("a1"), 0, 0 },
        { QStringLiteral("1\t\n2"), 0, 4 },
        { QStringLiteral("1a2"), 0, 1 },
        { QStringLiteral("\u0663\u0664"), 0, 2 }, // Arabic-Indic digits are decimal digits
        { QString(), 0, 0 },
    };
    for (const RunRow &row : rows)
        EXPECT_EQ(numberRunLength(row.text, row.position), row.expected)
            << qPrintable(row.text) << " at " << row.position;
}

// An empty expected key means that the text holds no number and so has no pattern to share.
struct KeyRow {
    QString text;
    QString expected;
};

TEST(NumberPatternKey, ReplacesNumbersAndTheCharacterAfter)
{
    // In "Page 1 of 2" the run "1" and the space behind it become "0", and the final "2" has
    // nothing behind it to swallow, which gives "Page 0of 0". "3.14" is one run and leaves a
    // single 0.
    const KeyRow rows[] = {
        { QStringLiteral("Page 1 of 2"), QStringLiteral("Page 0of 0") },
        { QStringLiteral("Version 2"), QStringLiteral("Version 0") },
        { QStringLiteral("3.14 is pi"), QStringLiteral("0is pi") },
        { QStringLiteral("no digits"), QString() },
        { QString(), QString() },
    };
    for (const KeyRow &row : rows)
        EXPECT_EQ(numberPatternKey(row.text), row.expected) << qPrintable(row.text);
}

// translation belongs to oldSource; newSource supplies the numbers that replace the old ones.
struct RenumberRow {
    QString translation;
    QString oldSource;
    QString newSource;
    QString expected;
};

TEST(RenumberTranslation, WorkedExamples)
{
    // A number is replaced where the old one stands in the translation. "Neue Version" has no 2 to
    // replace, so the new number is appended as {3?} for the translator to place. In "1 to 1" both
    // old numbers look alike while the new ones differ, so the result carries {1 or 2?} as a
    // doubt.
    const RenumberRow rows[] = {
        { QStringLiteral("XeT 3.0"), QStringLiteral("TeX 3.0"), QStringLiteral("TeX 3.1"),
            QStringLiteral("XeT 3.1") },
        { QStringLiteral("Seite 1 von 2"), QStringLiteral("Page 1 of 2"),
            QStringLiteral("Page 3 of 4"), QStringLiteral("Seite 3 von 4") },
        { QStringLiteral("Es gibt 10 Dateien"), QStringLiteral("There are 10 files"),
            QStringLiteral("There are 12 files"), QStringLiteral("Es gibt 12 Dateien") },
        { QStringLiteral("Neue Version"), QStringLiteral("Version 2"), QStringLiteral("Version 3"),
            QStringLiteral("Neue Version {3?}") },
        { QStringLiteral("1 bis 1"), QStringLiteral("1 to 1"), QStringLiteral("1 to 2"),
            QStringLiteral("1 bis 2 {1 or 2?}") },
        // Numbers swap places in the translation.
        { QStringLiteral("2 von 1"), QStringLiteral("1 of 2"), QStringLiteral("5 of 6"),
            QStringLiteral("6 von 5") },
        // A number that only starts a longer number of the translation is not it.
        { QStringLiteral("Seite 12"), QStringLiteral("Page 1"), QStringLiteral("Page 4"),
            QStringLiteral("Seite 12 {4?}") },
    };
    for (const RenumberRow &row : rows)
        EXPECT_EQ(renumberTranslation(row.translation, row.oldSource, row.newSource), row.expected)
            << qPrintable(row.translation) << " / " << qPrintable(row.newSource);
}

TEST(SameTextHeuristic, CopiesTranslationsToOtherContexts)
{
    // B, C and E are filled. C shows that a different comment does not prevent the copy, and D
    // that an obsolete message can serve as the source and hands over both of its translations.
    MessageCatalog catalog = catalogOf({
        message("A", "Save", MessageState::Finished, { "Speichern" }),
        message("B", "Save", MessageState::Unfinished, none),
        message("C", "Save", MessageState::Unfinished, none, "verb"),
        message("D", "Gone", MessageState::Obsolete, { "Weg", "Wege" }),
        message("E", "Gone", MessageState::Unfinished, none),
        message("F", "Save", MessageState::Finished, none), // untranslated but not unfinished
    });
    // The receivers stay unfinished, so a translator still has to approve the copied text.
    EXPECT_EQ(sameTextHeuristic(catalog), 3);
    EXPECT_EQ(dumpMessages(catalog),
        "A|Save||finished|[Speichern]|\n"
        "B|Save||unfinished|[Speichern]|\n"
        "C|Save|verb|unfinished|[Speichern]|\n"
        "D|Gone||obsolete|[Weg,Wege]|\n"
        "E|Gone||unfinished|[Weg,Wege]|\n"
        "F|Save||finished|[]|\n");
}

TEST(SameTextHeuristic, TextTranslatedTwoWaysIsNeverUsed)
{
    // C repeats the translation of A after B has contradicted it. The text must stay ruled out and
    // not become usable again through the repetition.
    MessageCatalog catalog = catalogOf({
        message("A", "Open", MessageState::Finished, { "Öffnen" }),
        message("B", "Open", MessageState::Finished, { "Offen" }),
        message("C", "Open", MessageState::Finished, { "Öffnen" }),
        message("D", "Open", MessageState::Unfinished, none),
    });
    // Taken before the call, since a run that fills nothing must leave the catalogue as it was.
    const QString before = dumpMessages(catalog);
    EXPECT_EQ(sameTextHeuristic(catalog), 0);
    EXPECT_EQ(dumpMessages(catalog), before);
}

TEST(NumberHeuristic, RenumbersFromFinishedAndObsoleteMessages)
{
    // Messages meet through their pattern key: "Page 1 of 2" and "Page 3 of 4" both give "Page 0of
    // 0". The comments on the rows name what keeps the other pairs apart.
    MessageCatalog catalog = catalogOf({
        message("A", "Page 1 of 2", MessageState::Finished, { "Seite 1 von 2" }),
        message("A", "Page 3 of 4", MessageState::Unfinished, none),
        message("B", "Version 2", MessageState::Obsolete, { "Neue Version" }),
        message("B", "Version 3", MessageState::Unfinished, none),
        message("C", "Step 1", MessageState::Unfinished, { "Schritt 1" }), // unfinished: no source
        message("C", "Step 2", MessageState::Unfinished, none),
        message("D", "%n file(s) 1", MessageState::Finished, { "eine", "viele" }), // two forms
        message("D", "%n file(s) 2", MessageState::Unfinished, none),
        message("E", "Page 1 of 2", MessageState::Unfinished, none), // same text as its source
        message("F", "Plain", MessageState::Unfinished, none),
    });
    // The two are "Page 3 of 4" and "Version 3".
    EXPECT_EQ(numberHeuristic(catalog), 2);
    EXPECT_EQ(dumpMessages(catalog),
        "A|Page 1 of 2||finished|[Seite 1 von 2]|\n"
        "A|Page 3 of 4||unfinished|[Seite 3 von 4]|\n"
        "B|Version 2||obsolete|[Neue Version]|\n"
        "B|Version 3||unfinished|[Neue Version {3?}]|\n"
        "C|Step 1||unfinished|[Schritt 1]|\n"
        "C|Step 2||unfinished|[]|\n"
        "D|%n file(s) 1||finished|[eine,viele]|\n"
        "D|%n file(s) 2||unfinished|[]|\n"
        "E|Page 1 of 2||unfinished|[]|\n"
        "F|Plain||unfinished|[]|\n");
}

TEST(NumberHeuristic, LaterTranslatedMessageOfTheSameKeyWins)
{
    // The three texts share the key "Item 0". The translation of B, met after that of A, is used,
    // and "Teil 2" becomes "Teil 3".
    MessageCatalog catalog = catalogOf({
        message("A", "Item 1", MessageState::Finished, { "Stück 1" }),
        message("B", "Item 2", MessageState::Finished, { "Teil 2" }),
        message("C", "Item 3", MessageState::Unfinished, none),
    });
    EXPECT_EQ(numberHeuristic(catalog), 1);
    EXPECT_EQ(dumpMessage(catalog.messageAt(2)), "C|Item 3||unfinished|[Teil 3]|");
}

// Untranslated messages are told apart by context, text and comment only:
// of two that differ in their plural source text alone, the later one takes
// the translation.
TEST(NumberHeuristic, UntranslatedTwinsGiveTheLaterOneTheTranslation)
{
    // The twins differ in an extra field alone, which the lookup of untranslated messages does not
    // consider.
    CatalogMessage first = message("A", "Item 2", MessageState::Unfinished, none);
    first.setExtra(pluralSourceKey(), QStringLiteral("Items 2"));
    CatalogMessage second = message("A", "Item 2", MessageState::Unfinished, none);
    second.setExtra(pluralSourceKey(), QStringLiteral("Items 2, plural"));
    MessageCatalog catalog = catalogOf({
        message("B", "Item 1", MessageState::Finished, { "Stück 1" }),
        first,
        second,
    });
    EXPECT_EQ(numberHeuristic(catalog), 1);
    EXPECT_EQ(dumpMessage(catalog.messageAt(1)),
        "A|Item 2||unfinished|[]| extras={po-msgid_plural=Items 2}");
    EXPECT_EQ(dumpMessage(catalog.messageAt(2)),
        "A|Item 2||unfinished|[Stück 2]| extras={po-msgid_plural=Items 2, plural}");
}

// A plural message keeps all its forms through the number heuristic: it
// takes every form of a plural message, each renumbered; a plural message
// with several forms serves no message that is not plural.
TEST(NumberHeuristic, PluralMessagesTakeEveryFormRenumbered)
{
    // The message about 4 folders shares its pattern with a translated plural one but is not
    // plural itself, so it stays empty. In B the third form is empty and remains so, without a
    // {5?} mark. "Zeile 1" is a single form and may therefore serve the plural "Row 2".
    MessageCatalog catalog = catalogOf({
        pluralMessage("A", "%n file(s) in 2 folders", MessageState::Finished,
            { "%n Datei in 2 Ordnern", "%n Dateien in 2 Ordnern" }),
        pluralMessage("A", "%n file(s) in 3 folders", MessageState::Unfinished, none),
        message("A", "%n file(s) in 4 folders", MessageState::Unfinished, none),
        pluralMessage("B", "%n page(s) of 2", MessageState::Obsolete,
            { "%n Seite von 2", "%n Seiten von 2", "" }),
        pluralMessage("B", "%n page(s) of 5", MessageState::Unfinished, none),
        message("C", "Row 1", MessageState::Finished, { "Zeile 1" }),
        pluralMessage("C", "Row 2", MessageState::Unfinished, none),
    });
    // Counted per message and not per form: the texts with 3 folders, page 5 and Row 2.
    EXPECT_EQ(numberHeuristic(catalog), 3);
    EXPECT_EQ(dumpMessages(catalog),
        "A|%n file(s) in 2 folders||finished|[%n Datei in 2 Ordnern,%n Dateien in 2 Ordnern]| "
        "plural\n"
        "A|%n file(s) in 3 folders||unfinished|[%n Datei in 3 Ordnern,%n Dateien in 3 Ordnern]| "
        "plural\n"
        "A|%n file(s) in 4 folders||unfinished|[]|\n"
        "B|%n page(s) of 2||obsolete|[%n Seite von 2,%n Seiten von 2,]| plural\n"
        "B|%n page(s) of 5||unfinished|[%n Seite von 5,%n Seiten von 5,]| plural\n"
        "C|Row 1||finished|[Zeile 1]|\n"
        "C|Row 2||unfinished|[Zeile 2]| plural\n");
}

} // namespace
