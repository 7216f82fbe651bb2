// SPDX-License-Identifier: Apache-2.0
// Tests of the whole-catalogue maintenance operations: dropping messages,
// collapsing and reporting duplicates, absolute locations, language codes and
// fitting plural translations.
#include "catalog/message_catalog.h"
#include "tests/support/catalog_dump.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QStringList>

#include <functional>
#include <vector>

namespace {

// Base builder for the test messages; the with... helpers wrap its result. A message made from
// context and source text alone dumps as unfinished, with no translations and no locations, for
// example "C|c||unfinished|[]|", so an expected line shows a further field just where a case sets
// one.
CatalogMessage message(const QString &context, const QString &sourceText,
    const QString &comment = QString(), const QStringList &translations = QStringList())
{
    return CatalogMessage(context, sourceText, comment, QString(), QString(), -1, translations);
}

// Takes the message by value and returns the changed copy, so calls can be nested inside an
// initializer list, as in withType(withLocations(...), ...), without altering a message used
// elsewhere.
CatalogMessage withType(CatalogMessage m, MessageState state)
{
    m.setType(state);
    return m;
}

// The marking is not part of a message's identity: the collapse test expects two messages that
// differ in it alone to become one.
CatalogMessage withUtf8(CatalogMessage m)
{
    m.setUtf8(true);
    return m;
}

// The plural source text is kept among the extras, under PluralSourceExtraKey, and dumps as
// "extras={po-msgid_plural=As}". It is the fourth field of the identity, beside context, source
// text and comment.
CatalogMessage withPluralSource(CatalogMessage m, const QString &pluralSource)
{
    m.setExtra(QLatin1String(PluralSourceExtraKey), pluralSource);
    return m;
}

CatalogMessage withLocations(CatalogMessage m, const SourceLocationList &locations)
{
    m.setLocations(locations);
    return m;
}

// Builds a message marked as plural with however many translations the case wants. The number need
// not suit a language, since bringing it into line is what the fitting tests check.
CatalogMessage plural(const QStringList &translations)
{
    CatalogMessage m
        = message(QStringLiteral("C"), QStringLiteral("%n files"), QString(), translations);
    m.setPlural(true);
    return m;
}

MessageCatalog catalogOf(const QList<CatalogMessage> &messages)
{
    MessageCatalog catalog;
    catalog.setMessages(messages);
    return catalog;
}

std::string dump(const MessageCatalog &catalog)
{
    return dumpMessages(catalog).toStdString();
}

// Follows the pointers of the set, so the catalogue that gave the set must still exist and its
// list must not have changed since. The output has the same one-line-per-message form as the dump
// of a catalogue, in the order of the set.
std::string dump(const DuplicateSet &duplicates)
{
    QString text;
    for (const CatalogMessage *m : duplicates)
        text += dumpMessage(*m) + QLatin1Char('\n');
    return text.toStdString();
}

const QString C = QStringLiteral("C");

} // namespace

// Runs three unrelated drop operations through one table. The expected dumps list the survivors in
// input order, so a row fails both when a wrong message goes and when the rest are reordered.
TEST(CatalogMaintenance, DropOperationsKeepTheOthersInOrder)
{
    struct Case {
        const char *name;
        std::function<void(MessageCatalog &)> operation;
        QList<CatalogMessage> input;
        std::string expected;
    };
    // The source text must equal this marker exactly for a message to be dropped. Neither its
    // comment nor its context matters, so the one in context "D" goes too, while the marker
    // followed by a blank stays.
    const QString marker = QStringLiteral("QT_LINGUIST_INTERNAL_CONTEXT_COMMENT");
    // A dumped line reads context|source|comment|state|[translations]|locations. For identical
    // translations the match is exact and needs a single translation: "same" with { "same" } goes,
    // but "two" with two equal forms, "case" with "Case" and "none" with no translation stay. An
    // empty source text with one empty translation counts as identical and goes.
    const std::vector<Case> cases = {
        { "dropObsolete", [](MessageCatalog &catalog) { catalog.dropObsolete(); },
            { withType(message(C, "a"), MessageState::Obsolete),
                withType(message(C, "b"), MessageState::Finished), message(C, "c"),
                withType(message(C, "d"), MessageState::Obsolete) },
            "C|b||finished|[]|\n"
            "C|c||unfinished|[]|\n" },
        { "dropContextCommentMarkers",
            [](MessageCatalog &catalog) { catalog.dropContextCommentMarkers(); },
            { message(C, marker, "context note"), message(C, "a"),
                message(C, marker + QLatin1Char(' ')), message("D", marker) },
            "C|a||unfinished|[]|\n"
            "C|QT_LINGUIST_INTERNAL_CONTEXT_COMMENT ||unfinished|[]|\n" },
        { "dropIdenticalTranslations",
            [](MessageCatalog &catalog) { catalog.dropIdenticalTranslations(); },
            { message(C, "same", QString(), { "same" }), message(C, "other", QString(), { "x" }),
                message(C, "none"), message(C, "two", QString(), { "two", "two" }),
                message(C, "case", QString(), { "Case" }), message(C, "", "ctx", { "" }) },
            "C|other||unfinished|[x]|\n"
            "C|none||unfinished|[]|\n"
            "C|two||unfinished|[two,two]|\n"
            "C|case||unfinished|[Case]|\n" },
    };
    for (const Case &c : cases) {
        MessageCatalog catalog = catalogOf(c.input);
        c.operation(catalog);
        EXPECT_EQ(c.expected, dump(catalog)) << c.name;
    }
}

TEST(CatalogMaintenance, CollapseDuplicatesKeepsTheFirstOccurrence)
{
    // expected is the catalogue after the collapse; duplicates is the dump of the returned set.
    // The set refers to the surviving messages and not to those removed, so its lines show the
    // result of the merge.
    struct Case {
        const char *name;
        QList<CatalogMessage> input;
        std::string expected;
        std::string duplicates;
    };
    // The set follows the order in which repeats are met: in A, B, B, A the second B comes before
    // the second A, giving B, then A. A first message whose translations { "", "" } are all empty
    // counts as untranslated and takes the whole list { "", "y", "" } of its duplicate, yet it
    // stays unfinished although the duplicate is finished. Locations are not merged: a.php:1 stays
    // and b.php:2 is lost.
    const std::vector<Case> cases = {
        { "later duplicates removed, first reported once",
            { message(C, "A"), message(C, "B"), message(C, "A"), message(C, "A") },
            "C|A||unfinished|[]|\n"
            "C|B||unfinished|[]|\n",
            "C|A||unfinished|[]|\n" },
        { "set in order of first duplicate",
            { message(C, "A"), message(C, "B"), message(C, "B"), message(C, "A") },
            "C|A||unfinished|[]|\n"
            "C|B||unfinished|[]|\n",
            "C|B||unfinished|[]|\n"
            "C|A||unfinished|[]|\n" },
        { "differing UTF-8 marking merges silently", { withUtf8(message(C, "A")), message(C, "A") },
            "C|A||unfinished|[]| utf8 alsononutf8\n", "" },
        { "third after a marking merge is reported",
            { withUtf8(message(C, "A")), message(C, "A"), message(C, "A") },
            "C|A||unfinished|[]| utf8 alsononutf8\n", "C|A||unfinished|[]| utf8 alsononutf8\n" },
        { "untranslated first takes all translations of the duplicate, not its state",
            { message(C, "A", QString(), { "", "" }),
                withType(message(C, "A", QString(), { "", "y", "" }), MessageState::Finished) },
            "C|A||unfinished|[,y,]|\n", "C|A||unfinished|[,y,]|\n" },
        { "translated first keeps its translations",
            { message(C, "A", QString(), { "x" }), message(C, "A", QString(), { "y" }) },
            "C|A||unfinished|[x]|\n", "C|A||unfinished|[x]|\n" },
        { "empty source texts with different comments are both kept",
            { message(C, "", "one"), message(C, "", "two") },
            "C||one|unfinished|[]|\n"
            "C||two|unfinished|[]|\n",
            "" },
        { "each of the four fields separates",
            { message(C, "A", "k"), message(C, "A", "l"), message("D", "A", "k"),
                message(C, "a", "k"), withPluralSource(message(C, "A", "k"), "As") },
            "C|A|k|unfinished|[]|\n"
            "C|A|l|unfinished|[]|\n"
            "D|A|k|unfinished|[]|\n"
            "C|a|k|unfinished|[]|\n"
            "C|A|k|unfinished|[]| extras={po-msgid_plural=As}\n",
            "" },
        { "other fields do not separate",
            { withLocations(message(C, "A"), { { "a.php", 1 } }),
                withType(
                    withLocations(message(C, "A"), { { "b.php", 2 } }), MessageState::Obsolete) },
            "C|A||unfinished|[]|a.php:1\n", "C|A||unfinished|[]|a.php:1\n" },
    };
    for (const Case &c : cases) {
        MessageCatalog catalog = catalogOf(c.input);
        // The set holds pointers into this catalogue, so it is dumped below while the catalogue is
        // alive and before anything else changes it.
        const DuplicateSet duplicates = catalog.collapseDuplicates();
        EXPECT_EQ(c.expected, dump(catalog)) << c.name;
        EXPECT_EQ(c.duplicates, dump(duplicates)) << c.name;
    }
}

TEST(CatalogMaintenance, DuplicateSetPointsIntoTheStoredMessages)
{
    // The five messages collapse to A, B, C. The repeat of B is met first, so entry 0 of the set
    // must be the B at index 1 and entry 1 the A at index 0.
    MessageCatalog catalog = catalogOf(
        { message(C, "A"), message(C, "B"), message(C, "B"), message(C, "C"), message(C, "A") });
    const DuplicateSet duplicates = catalog.collapseDuplicates();
    ASSERT_EQ(2, duplicates.size());
    // Compares addresses, not contents: a set that pointed to copies, or to places in the list
    // from before the removal, would fail here even with equal text.
    EXPECT_EQ(&catalog.messages().at(1), duplicates.at(0));
    EXPECT_EQ(&catalog.messages().at(0), duplicates.at(1));
}

// The operations change the catalogue's list in place; a copy of the
// catalogue taken before must keep its own messages.
TEST(CatalogMaintenance, OperationsLeaveCopiesAlone)
{
    const QList<CatalogMessage> input = {
        withType(withLocations(message(C, "A"), { { "a.php", 1 } }), MessageState::Obsolete),
        withLocations(message(C, "A"), { { "b.php", 2 } }),
        message(C, "B", QString(), { "B" }),
    };
    // Kept as text from a separate catalogue, so the comparison at the end does not depend on
    // lists that may share their data with the one being changed.
    const std::string before = dump(catalogOf(input));
    MessageCatalog catalog = catalogOf(input);
    const MessageCatalog copy = catalog;
    // The order lets the four steps empty the catalogue. The collapse keeps the first A, which is
    // obsolete, then B goes because its translation equals its source, then A goes as obsolete.
    // Dropping obsolete messages before the collapse would leave the second, unfinished A behind.
    catalog.absolutizeLocations(QDir(QStringLiteral("/p")));
    catalog.collapseDuplicates();
    catalog.dropIdenticalTranslations();
    catalog.dropObsolete();
    EXPECT_EQ("", dump(catalog));
    EXPECT_EQ(before, dump(copy));
}

TEST(CatalogMaintenance, WarnDuplicatesPrintsTheReport)
{
    // The texts hold "%1" and "%2" on purpose, as does the file name passed below. They must reach
    // the report unchanged, which would fail if text already inserted were searched again for
    // place markers.
    MessageCatalog catalog
        = catalogOf({ message("Main", "Open", "menu"), message("Main", "Open", "menu"),
            message("%2", "100%1 done"), message("%2", "100%1 done") });
    const DuplicateSet duplicates = catalog.collapseDuplicates();
    ASSERT_EQ(2, duplicates.size());

    struct Case {
        DuplicateSet duplicates;
        bool verbose;
        const char *expected;
    };
    // An empty set prints nothing in either mode. The short form ends with the hint about
    // -verbose; the verbose form ends its first line with a colon and lists the entries, with a "*
    // Comment:" line just for the one that has a comment.
    const Case cases[] = {
        { DuplicateSet(), true, "" },
        { DuplicateSet(), false, "" },
        { duplicates, false,
            "Warning: dropping duplicate messages in 'de %1.ts'\n"
            "(try -verbose for more info).\n" },
        { duplicates, true,
            "Warning: dropping duplicate messages in 'de %1.ts':\n"
            "\n* Context: Main\n* Source: Open\n"
            "* Comment: menu\n"
            "\n* Context: %2\n* Source: 100%1 done\n"
            "\n" },
    };
    for (const Case &c : cases) {
        // A new capture for each row, started before the call, so that the text compared belongs
        // to that one report.
        StderrCapture capture;
        MessageCatalog::warnDuplicates(QStringLiteral("de %1.ts"), c.duplicates, c.verbose);
        EXPECT_EQ(c.expected, capture.finish().toStdString())
            << "entries " << c.duplicates.size() << " verbose " << c.verbose;
    }
}

TEST(CatalogMaintenance, AbsolutizeLocationsJoinsRelativeNames)
{
    struct Case {
        const char *directory;
        QList<CatalogMessage> input;
        std::string expected;
        // Rows that give three values get Kept from this default; the row for folding names its
        // own value.
        DotSegments dots = DotSegments::Kept;
    };
    // With dots kept, "../src/a.php" under "/p/ts" becomes "/p/ts/../src/a.php", merely joined.
    // Names that are already absolute do not change, a location listed twice stays twice, and the
    // directories "/" and "/p/ts/" must not lead to a doubled slash.
    const std::vector<Case> cases = {
        { "/p/ts",
            { withLocations(message(C, "a"),
                  { { "../src/a.php", 3 }, { "/q/b.php", 4 }, { "./c.php", 5 },
                      { "../src/a.php", 3 } }),
                message(C, "none"), withLocations(message(C, "b"), { { "/q/b.php", 7 } }) },
            "C|a||unfinished|[]|/p/ts/../src/a.php:3 /q/b.php:4 /p/ts/./c.php:5 "
            "/p/ts/../src/a.php:3\n"
            "C|none||unfinished|[]|\n"
            "C|b||unfinished|[]|/q/b.php:7\n" },
        { "/", { withLocations(message(C, "a"), { { "x.php", 1 } }) },
            "C|a||unfinished|[]|/x.php:1\n" },
        { "/p/ts/", { withLocations(message(C, "a"), { { "x.php", 1 } }) },
            "C|a||unfinished|[]|/p/ts/x.php:1\n" },
        // Folded: relative and absolute names lose their "." and ".."
        // segments; other names stay as they are, doubled slashes too.
        { "/p/ts",
            { withLocations(message(C, "a"),
                { { "../src/a.php", 3 }, { "/q/./b.php", 4 }, { "c//d.php", 5 },
                    { "/q/b.php", 6 } }) },
            "C|a||unfinished|[]|/p/src/a.php:3 /q/b.php:4 /p/ts/c//d.php:5 /q/b.php:6\n",
            DotSegments::Folded },
    };
    for (const Case &c : cases) {
        MessageCatalog catalog = catalogOf(c.input);
        catalog.absolutizeLocations(QDir(QString::fromLatin1(c.directory)), c.dots);
        EXPECT_EQ(c.expected, dump(catalog)) << c.directory;
    }
}

// On several threads each part of the catalogue decides its names on its
// own; the result is what one thread makes.
TEST(CatalogMaintenance, AbsolutizeLocationsGivesTheSameOnAnyNumberOfThreads)
{
    QList<CatalogMessage> input;
    // The names repeat across the whole list, so the same name turns up in parts handled by
    // different threads. Message 15 has three locations, ../src/1/f15.php:15, /abs/g4.php:16 and
    // ./h.php:2, which fold to /p/src/1/f15.php:15, /abs/g4.php:16 and /p/ts/h.php:2.
    for (int i = 0; i < 6000; ++i) {
        const QString name = QStringLiteral("../src/%1/f%2.php").arg(i % 7).arg(i % 53);
        SourceLocationList locations { { name, i } };
        if (i % 3 == 0)
            locations.append({ QStringLiteral("/abs/g%1.php").arg(i % 11), i + 1 });
        if (i % 5 == 0)
            locations.append({ QStringLiteral("./h.php"), 2 });
        // Every thirteenth message, starting with the first, has no locations, so the parts also
        // contain messages with nothing to change.
        input.append(withLocations(message(C, QStringLiteral("text %1").arg(i)),
            i % 13 ? locations : SourceLocationList()));
    }
    // The run with one job is the reference that the runs with 2, 4 and 16 jobs are compared with.
    MessageCatalog one = catalogOf(input);
    one.absolutizeLocations(QDir(QStringLiteral("/p/ts")), DotSegments::Folded, 1);
    for (const int jobs : { 2, 4, 16 }) {
        MessageCatalog many = catalogOf(input);
        many.absolutizeLocations(QDir(QStringLiteral("/p/ts")), DotSegments::Folded, jobs);
        EXPECT_EQ(dump(many), dump(one)) << jobs;
    }
}

// The lookups by identity keep the keys worked out for the duplicate check
// through the collapse and the new locations; every lookup, also after
// later changes, must agree with a search of the messages from the front.
TEST(CatalogMaintenance, LookupsAfterCollapseAndAbsolutizeMatchASearch)
{
    QList<CatalogMessage> input;
    // The moduli make real duplicates as well as near ones. Messages 2 and 2102 agree in context
    // C2, "text 2", no comment and no plural source, so the later one is dropped; 1 and 2101
    // differ because 2101 is a multiple of 11 and gets a plural source. Every tenth text is empty.
    for (int i = 0; i < 3000; ++i) {
        const QString text = i % 10 == 9 ? QString() : QStringLiteral("text %1").arg(i % 700);
        CatalogMessage m = withLocations(message(QStringLiteral("C%1").arg(i % 3), text,
                                             i % 4 ? QString() : QStringLiteral("k%1").arg(i % 5)),
            { { QStringLiteral("../src/f%1.php").arg(i % 17), i } });
        input.append(i % 11 == 0 ? withPluralSource(m, QStringLiteral("texts")) : m);
    }
    // The plain reference for indexOf: a scan from the front with sameMessage that gives the first
    // match, or -1. The first match matters because the later changes bring duplicates back into
    // the catalogue.
    const auto firstMatch = [](const MessageCatalog &catalog, const CatalogMessage &wanted) {
        const QList<CatalogMessage> &all = catalog.messages();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (sameMessage(all.at(i), wanted))
                return int(i);
        }
        return -1;
    };
    // Looks up the whole input, including messages the collapse removed or a later step took out.
    // A failed ASSERT leaves just this lambda, so the test itself goes on with its next statement.
    const auto expectLookupsMatch = [&](const MessageCatalog &catalog, const char *step) {
        for (const CatalogMessage &wanted : input) {
            ASSERT_EQ(firstMatch(catalog, wanted), catalog.indexOf(wanted)) << step;
            // The lookup by three strings has no argument for a plural source, so messages with
            // extras are left out here; those with an empty source text are left out too.
            if (!wanted.sourceText().isEmpty() && wanted.extras().isEmpty()) {
                ASSERT_EQ(firstMatch(catalog, wanted),
                    catalog.indexOf(wanted.context(), wanted.sourceText(), wanted.comment()))
                    << step;
            }
        }
    };
    for (const int jobs : { 1, 4 }) {
        MessageCatalog catalog = catalogOf(input);
        catalog.collapseDuplicates(nullptr, jobs);
        catalog.absolutizeLocations(QDir(QStringLiteral("/p/ts")), DotSegments::Folded, jobs);
        expectLookupsMatch(catalog, "collapsed");
        // The key kept for an index must equal the hash worked out afresh from the message at that
        // index. Keys that did not move along when the collapse closed the gaps would show up
        // here.
        for (int i = 0; i < catalog.messageCount(); ++i)
            ASSERT_EQ(MessageCatalog::identityHash(catalog.messageAt(i)), catalog.identityKeyAt(i));
        // Removes message 5, whose repeat 2105 is already gone, so both lookups must now give -1.
        // Indexes behind it move down by one. Putting message 7 at the front then makes a second
        // copy of it, and its lookup must answer 0 instead of the old place.
        catalog.removeMessageAt(5);
        catalog.replaceMessage(0, input.at(7));
        // Has the identity of message 1 and the same location after folding, so it adds a repeat
        // inside the list rather than at its end.
        catalog.insertByLocation(
            withLocations(message("C1", "text 1"), { { "/p/src/f1.php", 1 } }));
        // Repeats message 3 at the very end; the earlier one must remain the answer.
        catalog.append(input.at(3));
        expectLookupsMatch(catalog, "changed");
    }
}

TEST(CatalogMaintenance, SplitLanguageCodeGivesLanguageAndCountry)
{
    struct Case {
        const char *code;
        QLocale::Language language;
        QLocale::Territory country;
    };
    // A country counts only together with a known language: "xx_BR" and "_BR" give C and no
    // country. The other way round, an unknown country does not spoil the language, as "ay_XX"
    // still gives Aymara.
    const Case cases[] = {
        { "de", QLocale::German, QLocale::AnyTerritory },
        { "de_AT", QLocale::German, QLocale::Austria },
        // The locale of "pt" is Brazilian; without "_" no country counts.
        { "pt", QLocale::Portuguese, QLocale::AnyTerritory },
        { "pt_BR", QLocale::Portuguese, QLocale::Brazil },
        { "sr_RS", QLocale::Serbian, QLocale::Serbia },
        // No locale data in Qt 6: the code still names the language.
        { "ay", QLocale::Aymara, QLocale::AnyTerritory },
        { "sm_WS", QLocale::Samoan, QLocale::Samoa },
        { "ay_XX", QLocale::Aymara, QLocale::AnyTerritory },
        { "", QLocale::C, QLocale::AnyTerritory },
        { "C", QLocale::C, QLocale::AnyTerritory },
        { "xx", QLocale::C, QLocale::AnyTerritory },
        { "xx_BR", QLocale::C, QLocale::AnyTerritory },
        { "_BR", QLocale::C, QLocale::AnyTerritory },
    };
    for (const Case &c : cases) {
        // The outputs start with values that show whether they were written. No row expects
        // AnyLanguage, and the rows without a country need Brazil to be replaced by AnyTerritory.
        QLocale::Language language = QLocale::AnyLanguage;
        QLocale::Territory country = QLocale::Brazil;
        MessageCatalog::splitLanguageCode(QString::fromLatin1(c.code), &language, &country);
        EXPECT_EQ(c.language, language) << c.code;
        EXPECT_EQ(c.country, country) << c.code;
    }
}

TEST(CatalogMaintenance, FittedTranslationsMatchTheTargetLanguage)
{
    const char *notice
        = "Removed plural forms as the target language has less forms.\n"
          "If this sounds wrong, possibly the target language is not set or recognized.\n";
    // cut says whether forms are expected to be lost. Filling up with empty forms is not a cut and
    // is not reported.
    struct Case {
        const char *target;
        CatalogMessage message;
        const char *expected;
        bool cut;
    };
    // A plural message gets as many forms as the language has: German has two, so { "x" } becomes
    // x and an empty form, printed "[x,]", and { "x", "y", "z" } loses z. Arabic fills up to six,
    // Japanese cuts to one. With an empty or unknown language three forms are cut to one. A
    // message that is not plural keeps one translation even for Arabic.
    const std::vector<Case> cases = {
        { "de", plural({ "x" }), "[x,]", false },
        { "de", plural({ "x", "y", "z" }), "[x,y]", true },
        { "de", plural({ "x", "y" }), "[x,y]", false },
        { "ja", plural({ "x", "y" }), "[x]", true },
        { "ar", plural({ "x" }), "[x,,,,,]", false },
        { "pt_BR", plural({}), "[,]", false },
        { "sm", plural({ "x" }), "[x,,]", false },
        { "ur", plural({ "x", "y" }), "[x]", true },
        { "", plural({ "x", "y", "z" }), "[x]", true },
        { "xx", plural({ "x", "y", "z" }), "[x]", true },
        { "", plural({}), "[]", false },
        { "ar", message(C, "one", QString(), { "x", "y" }), "[x]", true },
        { "ar", message(C, "one"), "[]", false },
    };
    for (const Case &c : cases) {
        MessageCatalog catalog;
        catalog.setTargetLanguage(QString::fromLatin1(c.target));
        const std::string name = std::string(c.target) + " " + dumpMessage(c.message).toStdString();
        CatalogIoOptions options;
        // Starts as true because a cut sets it to false; rows without a cut check that it is left
        // alone.
        bool result = true;
        const QStringList fitted = catalog.fitTranslationsNotingCuts(c.message, options, &result);
        EXPECT_EQ(c.expected, "[" + fitted.join(QLatin1Char(',')).toStdString() + "]") << name;
        EXPECT_EQ(!c.cut, result) << name;
        EXPECT_EQ(c.cut ? QStringList { QString::fromLatin1(notice) } : QStringList(),
            options.diagnostics)
            << name;

        // Without a result flag nothing is reported.
        CatalogIoOptions quiet;
        EXPECT_EQ(fitted, catalog.fitTranslationsNotingCuts(c.message, quiet, nullptr)) << name;
        EXPECT_TRUE(quiet.diagnostics.isEmpty()) << name;
    }
}

TEST(CatalogMaintenance, FittedTranslationsReportEveryCut)
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("de"));
    // The same options and flag serve both calls. The second cut must add its own notice although
    // the text is the same as the first, giving two entries, and the flag stays false.
    CatalogIoOptions options;
    bool result = true;
    catalog.fitTranslationsNotingCuts(plural({ "x", "y", "z" }), options, &result);
    catalog.fitTranslationsNotingCuts(plural({ "x", "y", "z" }), options, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(2, options.diagnostics.size());
}
