// SPDX-License-Identifier: Apache-2.0
// PHM files read by real PHP: every file written here must unserialize,
// serialize back to the same bytes, and give every written translation (and
// the source text for anything else) through the runtime class.
#include "formats/phm/phm_writer.h"
#include "formats/phm/tests/php_check.h"
#include "formats/phm/tests/test_messages.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/phm/phm_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Saves catalogues as PHM files and has PHP look texts up in them. A row of the table pairs a
// catalogue's messages with the lookups to make and the text each must give, which is the
// translation or, where nothing usable was written, the source text itself. For each row the test
// fills a fresh catalogue, saves it to a numbered file in a temporary directory, closes it and
// hands path and lookups to runPhpCheck. A second test keeps the row about colliding hashes honest
// by checking that its texts do share their hashes.
PhpLookup lookup(const QString &context, const QString &sourceText, std::optional<QString> comment,
    const QString &expected)
{
    return { context, sourceText, std::move(comment), expected, false };
}

// Sets the last field to true, where lookup sets false. The rows give it a class name with or
// without namespace and expect the context named by the last part: "App\\Ui\\Main" finds the
// messages of "Main".
PhpLookup classLookup(const QString &className, const QString &sourceText,
    std::optional<QString> comment, const QString &expected)
{
    return { className, sourceText, std::move(comment), expected, true };
}

// The lookups need not match the messages one to one: a row may look up the same message several
// ways, or ask for one that must be absent and so expect its source text.
struct PhpRow {
    const char *name;
    QList<CatalogMessage> messages;
    bool skipUnfinished;
    QList<PhpLookup> lookups;
};

QList<CatalogMessage> manyMessages()
{
    QList<CatalogMessage> messages;
    for (int i = 0; i < 20000; ++i) {
        // For i = 15 this gives an unfinished message in Context1 with the comment "note 15". The
        // number in the source text keeps all messages distinct, and the quotes, semicolon and
        // brace in it look like the file's own notation, so a reader that searched for delimiters
        // instead of counting bytes would go wrong.
        messages.append(message(i % 3 ? finished : unfinished,
            QStringLiteral("Context%1").arg(i % 7), QStringLiteral("Message \"%1\"; }").arg(i),
            i % 5 ? QString() : QStringLiteral("note %1").arg(i),
            { QStringLiteral("Nachricht %1 ä").arg(i) }));
    }
    return messages;
}

QList<PhpLookup> manyLookups()
{
    QList<PhpLookup> lookups;
    // A second call gives the same list as the one in the row, since the messages depend on the
    // loop counter alone. Each has a translation and the row keeps unfinished ones, so every
    // lookup expects the translation.
    const QList<CatalogMessage> messages = manyMessages();
    for (const CatalogMessage &m : messages) {
        lookups.append(lookup(m.context(), m.sourceText(),
            m.comment().isEmpty() ? std::nullopt : std::optional<QString>(m.comment()),
            m.translation()));
    }
    return lookups;
}

TEST(PhmWithPhp, RuntimeFindsEveryWrittenMessage)
{
    const QString oeffnen = QStringLiteral("Öffnen");
    // A comment is part of a message's identity: "Help" in "Main" with the comment "x" gives
    // "Help", not "Hilfe", while a null and an empty comment both find the message written without
    // one. Obsolete messages, and those whose translation is empty, come back as their source
    // text.
    const PhpRow rows[] = {
        { "documented example",
            { message(finished, "Main", "Help", "", { "Hilfe" }),
                message(unfinished, "Help", "Main", "", { "Start" }),
                message(finished, "", "Open", "verb", { oeffnen }),
                message(unfinished, "Tools", "Quit", "", {}),
                message(obsolete, "Old", "Gone", "", { "Weg" }) },
            false,
            { lookup("Main", "Help", std::nullopt, "Hilfe"), lookup("Main", "Help", "", "Hilfe"),
                lookup("Help", "Main", std::nullopt, "Start"), lookup("", "Open", "verb", oeffnen),
                lookup("", "Open", std::nullopt, "Open"),
                lookup("Tools", "Quit", std::nullopt, "Quit"),
                lookup("Old", "Gone", std::nullopt, "Gone"), lookup("Main", "Help", "x", "Help"),
                lookup("Main", "Nothing", std::nullopt, "Nothing"),
                classLookup("App\\Ui\\Main", "Help", std::nullopt, "Hilfe"),
                classLookup("Help", "Main", std::nullopt, "Start") } },
        { "documented example without unfinished messages",
            { message(finished, "Main", "Help", "", { "Hilfe" }),
                message(unfinished, "Help", "Main", "", { "Start" }),
                message(finished, "", "Open", "verb", { oeffnen }) },
            true,
            { lookup("Main", "Help", std::nullopt, "Hilfe"),
                lookup("Help", "Main", std::nullopt, "Main"),
                lookup("", "Open", "verb", oeffnen) } },
        { "multibyte texts, empty contexts and comments, plural messages",
            { message(finished, QStringLiteral("Menü"), QStringLiteral("Öffnen…"),
                  QStringLiteral("😀"), { QStringLiteral("日本語") }),
                message(finished, "", QStringLiteral("naïve"), "", { QStringLiteral("наивный") }),
                message(finished, "Files", "%n file(s)", "", { "%n Datei", "%n Dateien" }, true),
                message(finished, "Files", "Empty", "", { "" }),
                message(finished, "Files", "Quote \"a\"; {b}", "", { "Zitat \"a\"; {b}" }) },
            false,
            { lookup(QStringLiteral("Menü"), QStringLiteral("Öffnen…"), QStringLiteral("😀"),
                  QStringLiteral("日本語")),
                lookup("", QStringLiteral("naïve"), std::nullopt, QStringLiteral("наивный")),
                lookup("", QStringLiteral("naïve"), "", QStringLiteral("наивный")),
                lookup("Files", "%n file(s)", std::nullopt, "%n Datei"),
                lookup("Files", "Empty", std::nullopt, "Empty"),
                lookup("Files", "Quote \"a\"; {b}", std::nullopt, "Zitat \"a\"; {b}"),
                classLookup("Files", "%n file(s)", std::nullopt, "%n Datei"),
                lookup(QStringLiteral("Menü"), QStringLiteral("Öffnen"), std::nullopt,
                    QStringLiteral("Öffnen")) } },
        { "colliding hashes: context and source text swapped, with and without comment",
            { message(finished, "Alpha", "Beta", "", { "1" }),
                message(finished, "Beta", "Alpha", "", { "2" }),
                message(finished, "Alpha", "Beta", "c", { "3" }),
                message(finished, "c", "Beta", "Alpha", { "4" }) },
            false,
            { lookup("Alpha", "Beta", std::nullopt, "1"),
                lookup("Beta", "Alpha", std::nullopt, "2"), lookup("Alpha", "Beta", "c", "3"),
                lookup("c", "Beta", "Alpha", "4"), lookup("Beta", "Alpha", "c", "Alpha"),
                lookup("", "AlphaBeta", std::nullopt, "AlphaBeta") } },
        { "empty catalogue", {}, false, { lookup("A", "b", std::nullopt, "b") } },
        { "20,000 messages in many chunks", manyMessages(), false, manyLookups() },
    };

    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // Gives each row its own file, 0.phm for the first, so no row can read what another one wrote.
    int fileNumber = 0;
    for (const PhpRow &row : rows) {
        MessageCatalog catalog;
        for (const CatalogMessage &m : row.messages)
            catalog.append(m);
        CatalogIoOptions options;
        options.setFormatSettings(PhmSettings { false, row.skipUnfinished });
        const QString fileName = directory.filePath(QStringLiteral("%1.phm").arg(fileNumber++));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << row.name;
        ASSERT_TRUE(savePhmFile(catalog, file, options)) << row.name;
        // Closing flushes what QFile still buffers; PHP opens the file by name and would otherwise
        // miss its end.
        file.close();

        // The first row has 11 lookups, so the output must be exactly "checked 11 lookups" and a
        // newline; anything else printed fails the row.
        EXPECT_EQ(QStringLiteral("checked %1 lookups\n").arg(row.lookups.size()).toStdString(),
            runPhpCheck(fileName, row.lookups).toStdString())
            << row.name;
    }
}

// The swapped pair above must really share a bucket, or the test would not
// exercise the comparison of full texts inside one.
TEST(PhmWithPhp, SwappedTextsCollide)
{
    // The first two messages of the colliding row; the line after it covers the other two, where
    // context and comment trade places.
    EXPECT_EQ(phmMessageHash("Alpha", "Beta", ""), phmMessageHash("Beta", "Alpha", ""));
    EXPECT_EQ(phmMessageHash("Alpha", "Beta", "c"), phmMessageHash("c", "Beta", "Alpha"));
}

} // namespace
