// SPDX-License-Identifier: Apache-2.0
// Tests of insertByLocation, and a randomised comparison of the indexed
// catalogue with a plain list that does every operation by scanning from
// the front: positions chosen by insertByLocation and the answers of all
// lookups must be the same after any mix of insertions, merges,
// replacements and removals.
#include "catalog/message_catalog.h"
#include "tests/support/catalog_dump.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// "A:10 B:3" -> messages with those primary locations, source texts m0, m1, ...
QList<CatalogMessage> parseLocations(const QString &text)
{
    QList<CatalogMessage> messages;
    // Skipping empty parts makes an empty text give an empty list, which the rows with nothing
    // stored rely on. Each item needs its colon, as parts.at(1) is read unchecked.
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        messages.append(CatalogMessage("C", QStringLiteral("m%1").arg(messages.size()), "", "",
            parts.at(0), parts.at(1).toInt(), {}));
    }
    return messages;
}

TEST(InsertByLocationTest, ChosenPosition)
{
    struct Row {
        QString stored;
        QString inserted;
        int expectedPosition;
    };
    const Row rows[] = {
        { "", "A:5", 0 },
        { "A:10 A:20", "A:-1", 2 }, // no line: appended
        { "A:10 A:20", "A:15", 1 }, // between two messages of the run
        { "A:10 A:20", "A:5", 0 }, // in front of the run
        { "A:10 A:20", "A:25", 2 }, // right after the run
        { "A:10 A:20", "A:10", 1 }, // equal lines go behind
        { "B:1 A:10 A:20 B:2", "A:25", 3 },
        { "B:1 B:2", "A:5", 2 }, // a file nobody has: appended
        // Two runs the line fits into nowhere: after the longer one ...
        { "A:1 A:2 B:1 A:3 A:4 A:5 B:2", "A:9", 6 },
        { "A:1 A:2 A:3 B:1 A:4 A:5 B:2", "A:9", 3 },
        // ... and after the earlier one when they are equally long.
        { "A:1 A:2 B:1 A:3 A:4 B:2", "A:9", 2 },
        // Score 2 beats a longer run with score 1.
        { "A:1 A:2 A:3 B:1 A:10 A:20", "A:15", 5 },
        // A lower line starts a new run whose lower bound is line 0.
        { "A:10 A:5 A:7", "A:6", 2 },
        { "A:10 A:5", "A:3", 0 },
        // A line of -1 inside a run ends it like a lower line.
        { "A:10 A:-1 A:20", "A:15", 2 },
        // A line of -1 outside a run is passed over.
        { "A:-1 A:20", "A:15", 1 },
        { "", "A:-1", 0 },
    };
    for (const Row &row : rows) {
        MessageCatalog catalog;
        catalog.setMessages(parseLocations(row.stored));
        CatalogMessage inserted = parseLocations(row.inserted).first();
        // Stored messages are named m0, m1 and so on, and the inserted one would be m0 as well.
        // Renaming it lets the loop below find it.
        inserted.setSourceText("new");
        catalog.insertByLocation(inserted);
        int position = -1;
        for (int i = 0; i < catalog.messageCount(); ++i) {
            if (catalog.messageAt(i).sourceText() == "new")
                position = i;
        }
        EXPECT_EQ(row.expectedPosition, position)
            << row.stored.toStdString() << " + " << row.inserted.toStdString();
    }
}

// The catalogue operations done the plain way on a list.
class PlainCatalog {
public:
    QList<CatalogMessage> messages;

    // Walks the list once and looks for runs: neighbouring messages of m's file whose lines do not
    // fall. A run scores 2 if the line fits between two of its messages and 1 if m goes in front
    // of it or behind it. The higher score wins, then the longer run, then the earlier one. A
    // message without a line, or whose file has no run, is appended.
    void insertByLocation(const CatalogMessage &m)
    {
        const int line = m.lineNumber();
        if (line < 0) {
            messages.append(m);
            return;
        }
        int bestPosition = 0, bestScore = 0, bestSize = 0;
        int runPosition = 0, runScore = 0, runSize = 0;
        // Starting at 0 keeps a message with line -1 from opening a run, and lets a line below the
        // first message's count as fitting in front of it.
        int previousLine = 0;
        for (int i = 0; i < int(messages.size()); ++i) {
            const CatalogMessage &x = messages.at(i);
            const bool sameFile = x.fileName() == m.fileName();
            if (sameFile && x.lineNumber() >= previousLine) {
                // The interval includes its lower end but not its upper one, so equal lines go
                // behind: for 10 into A:10 A:20, 10 < 10 fails at the first message and 10 >= 10,
                // 10 < 20 holds at the second, giving position 1. Lines in a run do not fall, so
                // this is true at most once per run.
                if (line >= previousLine && line < x.lineNumber()) {
                    runPosition = i;
                    runScore = runSize != 0 ? 2 : 1;
                }
                runSize += 1;
                previousLine = x.lineNumber();
            } else if (runSize != 0) {
                // The line fitted nowhere in the run just ended, so its place is right behind it,
                // which is the index of the message that ended it.
                if (runScore == 0) {
                    runPosition = i;
                    runScore = 1;
                }
                // Comparing sizes with a strict greater-than keeps the earlier of two equally good
                // runs.
                if (runScore > bestScore || (runScore == bestScore && runSize > bestSize)) {
                    bestPosition = runPosition;
                    bestScore = runScore;
                    bestSize = runSize;
                }
                runScore = 0;
                // A message of the same file that ended the run by a lower line is already the
                // first of the next one, but the lower bound goes back to 0, not to its line. For
                // 6 into A:10 A:5 A:7, A:5 ends the first run with position 0 and score 1; at A:7
                // the size is 1 and 0 <= 6 < 7, so the score is 2 and position 2 wins.
                runSize = sameFile ? 1 : 0;
                previousLine = 0;
            }
        }
        // A run that reaches the end of the list was not closed in the loop; its place behind is
        // the end of the list.
        if (runSize != 0 && runScore == 0) {
            runPosition = int(messages.size());
            runScore = 1;
        }
        // The last run has not been compared with the best one yet, so it is done here by the same
        // rule. If no run was found, both scores and sizes are 0, and the message is appended.
        if (runScore > bestScore || (runScore == bestScore && runSize > bestSize))
            messages.insert(runPosition, m);
        else if (bestScore != 0)
            messages.insert(bestPosition, m);
        else
            messages.append(m);
    }

    // Gives the first match in list order, or -1. Several messages can share an identity, as
    // append and insertByLocation do not check for one.
    int indexOf(const CatalogMessage &m) const
    {
        for (int i = 0; i < int(messages.size()); ++i) {
            if (sameMessage(messages.at(i), m))
                return i;
        }
        return -1;
    }

    // Appends a message with a new identity; otherwise folds it into the first stored message that
    // has the same one. That entry keeps its position and translations, and takes over just the
    // primary location of m, not its extra ones.
    void addOrMerge(const CatalogMessage &m)
    {
        const int i = indexOf(m);
        if (i < 0) {
            messages.append(m);
            return;
        }
        CatalogMessage &e = messages[i];
        e.addLocationOnce(m.fileName(), m.lineNumber());
        // Extra comments are joined without looking for repeats: e followed by e gives both, with
        // the dashed line between them. An entry without one takes the new text alone, so no
        // separator stands at the front.
        if (!m.extraComment().isEmpty()) {
            e.setExtraComment(e.extraComment().isEmpty()
                    ? m.extraComment()
                    : e.extraComment() + "\n----------\n" + m.extraComment());
        }
        // Once the two flags differ, the entry is marked as both, whichever of the two was UTF-8.
        // Equal flags change nothing.
        if (m.isUtf8() != e.isUtf8()) {
            e.setUtf8(true);
            e.setAlsoNonUtf8(true);
        }
    }

    // A context comment is a message with an empty source text; its comment and plural source play
    // no part here.
    int indexOfContextComment(const QString &context) const
    {
        for (int i = 0; i < int(messages.size()); ++i) {
            if (messages.at(i).context() == context && messages.at(i).sourceText().isEmpty())
                return i;
        }
        return -1;
    }

    // One shared location is enough, primary or extra, but context and comment must match exactly.
    // The order of the messages decides between several matches, not the order of the locations
    // asked for.
    int indexOfLocations(
        const QString &context, const QString &comment, const SourceLocationList &locations) const
    {
        if (locations.isEmpty())
            return -1;
        for (int i = 0; i < int(messages.size()); ++i) {
            const CatalogMessage &x = messages.at(i);
            if (x.context() != context || x.comment() != comment)
                continue;
            for (const SourceLocation &a : x.allLocations()) {
                for (const SourceLocation &b : locations) {
                    if (a == b)
                        return i;
                }
            }
        }
        return -1;
    }
};

// Small value sets, so that identities, files and lines collide often.
class RandomMessages {
public:
    // One engine serves both the operations and the probes, so an added or dropped draw changes
    // everything that follows it for that seed. The standard does not fix how
    // uniform_int_distribution maps engine output, so sequences may also differ between standard
    // libraries.
    explicit RandomMessages(unsigned seed)
        : m_engine(seed)
    {
    }

    // Gives 0 to count - 1. The count must be at least 1, so callers that pass a list size first
    // make sure the list isn't empty.
    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_engine); }

    QString pick(const QStringList &values) { return values.at(below(int(values.size()))); }

    int line() { return below(10) - 1; } // -1 .. 8

    // a.php is listed twice to come up in two of five draws, which makes longer runs likelier. The
    // empty name is drawn as well.
    QString file() { return pick({ "a.php", "a.php", "b.php", "c.php", "" }); }

    SourceLocationList locations()
    {
        SourceLocationList list;
        const int count = below(4);
        for (int i = 0; i < count; ++i)
            list.append(SourceLocation { file(), line() });
        return list;
    }

    CatalogMessage message()
    {
        // The order in which these arguments are evaluated is unspecified, so the same seed may
        // give different messages with another compiler.
        CatalogMessage m(pick({ "C", "D" }), pick({ "", "s", "t", "u" }), pick({ "", "x", "y" }),
            "", file(), line(), QStringList(QString::number(m_serial++)));
        // Half of the plural keys set here are empty, so that a missing key and an empty one meet
        // as the same identity.
        if (below(6) == 0)
            m.setExtra(PluralSourceExtraKey, pick({ "", "p" }));
        if (below(4) == 0) {
            for (const SourceLocation &l : locations())
                m.addLocation(l.fileName, l.lineNumber);
        }
        if (below(3) == 0)
            m.setExtraComment(pick({ "e", "f" }));
        m.setUtf8(below(5) == 0);
        return m;
    }

private:
    std::mt19937 m_engine;
    int m_serial = 0;
};

QString describe(const QList<CatalogMessage> &messages)
{
    QString text;
    for (const CatalogMessage &m : messages)
        text += dumpMessage(m) + QLatin1Char('\n');
    return text;
}

TEST(InsertByLocationTest, IndexedCatalogueMatchesPlainScans)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        RandomMessages random(seed);
        MessageCatalog catalog;
        PlainCatalog plain;
        QStringList history;
        const int operations = 300 + random.below(300);
        for (int step = 0; step < operations; ++step) {
            // Taken before the operation, and used to keep replacing and removing away from an
            // empty list. If it is 0, choices from 62 to 87 fall through to setMessages. Choices
            // from 92 up change nothing, and the step just runs the checks.
            const int count = int(plain.messages.size());
            const int choice = random.below(100);
            if (choice < 40) {
                const CatalogMessage m = random.message();
                catalog.insertByLocation(m);
                plain.insertByLocation(m);
                history.append("insertByLocation " + dumpMessage(m));
            } else if (choice < 55) {
                const CatalogMessage m = random.message();
                catalog.addOrMerge(m);
                plain.addOrMerge(m);
                history.append("addOrMerge " + dumpMessage(m));
            } else if (choice < 62) {
                const CatalogMessage m = random.message();
                catalog.append(m);
                plain.messages.append(m);
                history.append("append " + dumpMessage(m));
            } else if (choice < 75 && count > 0) {
                const int index = random.below(count);
                // Half of the replacements bring a wholly new message, which may change the
                // identity; the others keep the identity and change the locations, so both kinds
                // of index have to follow.
                const CatalogMessage m = random.below(2) ? random.message() : [&] {
                    // An in-place change of one field, as maintenance code does.
                    CatalogMessage changed = plain.messages.at(index);
                    changed.setLocations(random.locations());
                    return changed;
                }();
                catalog.replaceMessage(index, m);
                plain.messages[index] = m;
                history.append(QStringLiteral("replace %1 ").arg(index) + dumpMessage(m));
            } else if (choice < 88 && count > 0) {
                // The last position is drawn more often, as no later message has to move up when
                // it goes.
                const int index = random.below(4) == 0 ? count - 1 : random.below(count);
                catalog.removeMessageAt(index);
                plain.messages.removeAt(index);
                history.append(QStringLiteral("remove %1").arg(index));
            } else if (choice < 90) {
                // Half of the time a stretch at the front is dropped. below gives at most size -
                // 1, so at least one message remains.
                QList<CatalogMessage> list = plain.messages;
                if (!list.isEmpty() && random.below(2))
                    list.remove(0, random.below(int(list.size())));
                catalog.setMessages(list);
                plain.messages = list;
                history.append("setMessages");
            } else if (choice < 92) {
                // The original is emptied before the copy is assigned back, so the copy has to
                // hold its own content, and the following steps run on what was copied.
                MessageCatalog copy = catalog;
                catalog = MessageCatalog();
                catalog = copy;
                history.append("copy");
            }
            const std::string context
                = QStringLiteral("seed %1 step %2\n").arg(seed).arg(step).toStdString();
            // The history is joined only when an assertion fails, as gtest evaluates the streamed
            // part just then; doing it for each check would be slow.
            auto trace = [&] { return context + history.join('\n').toStdString(); };

            // Every answer of the catalogue against the plain scans. Each
            // random message has a translation of its own, which names it.
            ASSERT_EQ(plain.messages.size(), catalog.messageCount()) << trace();
            // Dumping both lists is costly, so it happens on every sixteenth step and the last
            // one, while sizes are compared each time.
            if (step % 16 == 0 || step + 1 == operations) {
                ASSERT_EQ(describe(plain.messages), describe(catalog.messages())) << trace();
            }
            // Index -1 gives an empty name, which is also what a lookup that finds nothing must
            // return as its translation.
            auto nameAt = [&](int index) {
                return index < 0 ? QString() : plain.messages.at(index).translation();
            };
            if (!plain.messages.isEmpty()) {
                const int index = random.below(int(plain.messages.size()));
                ASSERT_EQ(nameAt(index), catalog.messageAt(index).translation())
                    << index << trace();
            }
            // Lookups build the indexes; without them for a while, changes
            // meet catalogues whose indexes are not there yet.
            const int probes = random.below(2) == 0 ? 0 : 3;
            for (int probe = 0; probe < probes; ++probe) {
                const CatalogMessage m = random.message();
                ASSERT_EQ(plain.indexOf(m), catalog.indexOf(m))
                    << dumpMessage(m).toStdString() << trace();
                // find takes no plural source, so the reference message has none either, and a
                // stored message with plural source p does not match.
                const CatalogMessage simple(
                    m.context(), m.sourceText(), m.comment(), "", "", -1, {});
                const int expected = plain.indexOf(simple);
                // The later lookups reuse this variable, so each of them must write it on failure
                // as well as on success.
                bool found = false;
                const CatalogMessage result
                    = catalog.find(m.context(), m.sourceText(), m.comment(), &found);
                ASSERT_EQ(expected >= 0, found) << trace();
                ASSERT_EQ(expected >= 0, catalog.contains(m.context(), m.sourceText(), m.comment()))
                    << trace();
                ASSERT_EQ(nameAt(expected), result.translation()) << trace();

                // The list is empty in about one of four draws, and then nothing may be found.
                const SourceLocationList locations = random.locations();
                const int byLocation = plain.indexOfLocations(m.context(), m.comment(), locations);
                const CatalogMessage located
                    = catalog.findByLocations(m.context(), m.comment(), locations, &found);
                ASSERT_EQ(byLocation >= 0, found) << trace();
                ASSERT_EQ(nameAt(byLocation), located.translation()) << trace();

                const int contextComment = plain.indexOfContextComment(m.context());
                ASSERT_EQ(contextComment >= 0, catalog.hasContextComment(m.context())) << trace();
                const CatalogMessage comment = catalog.findContextComment(m.context(), &found);
                ASSERT_EQ(contextComment >= 0, found) << trace();
                ASSERT_EQ(nameAt(contextComment), comment.translation()) << trace();
            }
        }
    }
}

// Long runs of one file mixed with other files, at a size where an error in
// the bookkeeping of runs would show.
TEST(InsertByLocationTest, ManyFilesMatchPlainWalk)
{
    for (unsigned seed = 100; seed < 106; ++seed) {
        std::mt19937 engine(seed);
        auto below = [&engine](int count) {
            return std::uniform_int_distribution<int>(0, count - 1)(engine);
        };
        MessageCatalog catalog;
        PlainCatalog plain;
        for (int step = 0; step < 1500; ++step) {
            // The step number as source text gives each message an identity of its own, so the
            // final dumps show where every one of them ended up. Lines run from -1 to 58 over six
            // files.
            const CatalogMessage m("C", QString::number(step), "", "",
                QStringLiteral("f%1.php").arg(below(6)), below(60) - 1, {});
            catalog.insertByLocation(m);
            plain.insertByLocation(m);
            if (below(10) == 0) {
                // The list can't be empty here, since a message was inserted just above.
                const int index = below(int(plain.messages.size()));
                catalog.removeMessageAt(index);
                plain.messages.removeAt(index);
            }
        }
        EXPECT_EQ(describe(plain.messages), describe(catalog.messages())) << "seed " << seed;
    }
}

} // namespace

// A message met in many places gets a hashed set of its locations; repeats
// must still be recognised, and a replaced message must not keep the set of
// its former locations.
TEST(InsertByLocationTest, ManyOccurrencesMatchPlainAddOrMerge)
{
    std::mt19937 engine(7);
    auto below
        = [&engine](int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine); };
    MessageCatalog catalog;
    PlainCatalog plain;
    for (int step = 0; step < 3000; ++step) {
        // The identity stays the same, so everything merges into one message. There are 3 * 80 =
        // 240 possible locations for 3000 steps, so repeats are the usual case.
        const CatalogMessage m(QStringLiteral("C"), QStringLiteral("OK"), QString(), QString(),
            QStringLiteral("f%1.php").arg(below(3)), below(80), {});
        catalog.addOrMerge(m);
        plain.addOrMerge(m);
        if (below(500) == 0) {
            CatalogMessage changed = plain.messages.at(0);
            // Leaves f0.php:1 alone in the message. A location merged before, such as f1.php:5, is
            // new again from here on and must be added when it next comes up.
            changed.setLocations({ SourceLocation { QStringLiteral("f0.php"), 1 } });
            catalog.replaceMessage(0, changed);
            plain.messages[0] = changed;
        }
    }
    // Stops the test if the merges did not all end in one entry, before the long dumps are
    // compared.
    ASSERT_EQ(1, catalog.messageCount());
    EXPECT_EQ(describe(plain.messages), describe(catalog.messages()));
}
