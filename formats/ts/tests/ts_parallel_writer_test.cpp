// SPDX-License-Identifier: Apache-2.0
// The TS writer on several threads: generated catalogues large enough for
// many pieces give the same bytes, diagnostics and result for every thread
// count, and what the relative location form carries over from piece to
// piece reads back as the catalogue's locations (TsParallelWriter.*; also
// run under ThreadSanitizer).
#include "formats/ts/tests/ts_test_support.h"

#include "catalog/context_groups.h"
#include "formats/ts/ts_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

using namespace tstest;

struct GeneratedShape {
    const char *name;
    int messages;
    int contexts;
    LocationStyle style;
    TsVersion version;
    bool sortByContext;
    // Plural messages get three forms, which German cuts to two.
    bool cutPlurals;
    // 1.1 under a legacy codec with UTF-8 messages, some both.
    bool legacyCodec;
    // Lines below 1 (which the readers refuse), for deltas beyond int.
    bool negativeLines;
};

// A file name of the generated tree; some names differ and are written the
// same (".." folds away), so that they share the last line of the relative
// form.
QString generatedFileName(std::mt19937 &random)
{
    const int file = int(random() % 40);
    if (file % 7 == 0)
        return QStringLiteral("/p/src/../src/f%1.php").arg(file);
    return QStringLiteral("/p/src/f%1.php").arg(file);
}

int generatedLine(std::mt19937 &random, bool negativeLines)
{
    switch (random() % 12) {
    case 0:
        return -1;
    case 1:
        return INT_MAX;
    case 2:
        // With INT_MAX, deltas beyond int in both directions.
        return negativeLines ? INT_MIN + 1 : 1;
    default:
        return 1 + int(random() % 2000);
    }
}

MessageCatalog generatedCatalogue(const GeneratedShape &shape)
{
    std::mt19937 random(unsigned(shape.messages * 31 + shape.contexts));
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("de"));
    catalog.setLocationStyle(shape.style);
    // The catalogue's codec is ISO-8859-1 unless selected.
    if (!shape.legacyCodec)
        catalog.selectCodec("UTF-8");
    QString fileName = generatedFileName(random);
    for (int i = 0; i < shape.messages; ++i) {
        const int context = int(random() % unsigned(shape.contexts));
        CatalogMessage message(QStringLiteral("ctx%1").arg(context),
            QStringLiteral("text %1 <&> \u00e9").arg(i), QString(), QString(), QString(), -1, {});
        const unsigned kind = random() % 10;
        if (kind == 0) {
            // Obsolete, with or without a translation (the latter is left out).
            message.setType(MessageState::Obsolete);
            if (random() % 2)
                message.setTranslations({ QStringLiteral("alt %1").arg(i) });
        } else if (kind == 1) {
            message.setPlural(true);
            message.setTranslations({ QStringLiteral("a"), QStringLiteral("b") });
            if (shape.cutPlurals)
                message.setTranslations(
                    { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
        } else if (kind == 2) {
            message.setType(MessageState::Unfinished);
        } else {
            message.setType(MessageState::Finished);
            message.setTranslations({ QStringLiteral("t\u2762%1").arg(i) });
        }
        if (random() % 5 == 0)
            message.setId(QStringLiteral("id%1").arg(i));
        if (shape.legacyCodec && random() % 4 == 0) {
            message.setUtf8(true);
            message.setAlsoNonUtf8(random() % 2 == 0);
        }
        if (shape.version == TsVersion::Ts20 && random() % 6 == 0)
            message.setExtra(QStringLiteral("po-ref"), QString::number(i));
        // Messages without a location, and runs of locations in one file,
        // also from message to message (and so from piece to piece).
        const unsigned locations = random() % 4;
        if (random() % 4 == 0)
            fileName = generatedFileName(random);
        for (unsigned l = 0; l < locations; ++l) {
            if (random() % 3 == 0)
                fileName = generatedFileName(random);
            message.addLocation(fileName, generatedLine(random, shape.negativeLines));
        }
        catalog.append(message);
    }
    return catalog;
}

struct Written {
    QByteArray document;
    QStringList diagnostics;
    bool ok = false;
};

Written writeWithJobs(const MessageCatalog &catalog, const GeneratedShape &shape, int jobs)
{
    CatalogIoOptions options;
    options.outputDir = QDir(QStringLiteral("/p/ts"));
    TsSettings settings;
    settings.sortByContext = shape.sortByContext;
    settings.writeJobs = jobs;
    options.setFormatSettings(settings);
    Written written;
    written.document = writeDocument(catalog, options, shape.version, &written.ok);
    written.diagnostics = options.diagnostics;
    return written;
}

// Context, source and locations of each message, in document order, the
// file names as the document names them.
QString locationDump(const std::vector<const CatalogMessage *> &messages, const QDir &outputDir)
{
    QString dump;
    for (const CatalogMessage *message : messages) {
        dump += message->context() + QLatin1Char('|') + message->sourceText();
        for (const SourceLocation &location : message->allLocations()) {
            dump += QLatin1Char(' ') + outputDir.relativeFilePath(location.fileName)
                + QLatin1Char(':') + QString::number(location.lineNumber);
        }
        dump += QLatin1Char('\n');
    }
    return dump;
}

// name, messages, contexts, style, version, sortByContext, cutPlurals, legacyCodec,
// negativeLines. Each large enough for pieces on several threads.
const GeneratedShape generatedShapes[] = {
    { "many contexts", 6000, 900, LocationStyle::Relative, TsVersion::Ts20, false, false, false,
        false },
    { "many contexts, sorted", 6000, 900, LocationStyle::Relative, TsVersion::Ts20, true, false,
        false, false },
    { "one huge context", 6000, 1, LocationStyle::Relative, TsVersion::Ts20, false, false, false,
        false },
    { "lines below 1", 5000, 20, LocationStyle::Relative, TsVersion::Ts20, false, false, false,
        true },
    { "absolute locations", 5000, 30, LocationStyle::Absolute, TsVersion::Ts20, false, false, false,
        false },
    { "no locations", 5000, 30, LocationStyle::Omitted, TsVersion::Ts20, false, false, false,
        false },
    { "cut plural forms", 5000, 30, LocationStyle::Relative, TsVersion::Ts20, false, true, false,
        false },
    { "version 1.1", 5000, 50, LocationStyle::Relative, TsVersion::Ts11, true, true, false, true },
    { "version 1.1, legacy codec", 1500, 50, LocationStyle::Relative, TsVersion::Ts11, false, false,
        true, false },
};

TEST(TsParallelWriter, EveryThreadCountGivesTheBytesOfOne)
{
    for (const GeneratedShape &shape : generatedShapes) {
        const MessageCatalog catalog = generatedCatalogue(shape);
        const Written one = writeWithJobs(catalog, shape, 1);
        EXPECT_EQ(one.ok, !shape.cutPlurals) << shape.name;
        EXPECT_EQ(one.diagnostics.isEmpty(), !shape.cutPlurals) << shape.name;
        ASSERT_TRUE(one.document.endsWith("</TS>\n")) << shape.name;
        for (const int jobs : { 2, 3, 16, 0 }) {
            const Written many = writeWithJobs(catalog, shape, jobs);
            EXPECT_EQ(firstDifference(one.document, many.document), "")
                << shape.name << ", jobs " << jobs;
            EXPECT_EQ(many.diagnostics, one.diagnostics) << shape.name << ", jobs " << jobs;
            EXPECT_EQ(many.ok, one.ok) << shape.name << ", jobs " << jobs;
        }
    }
}

// The line deltas and file names the pieces leave to the join read back as
// the catalogue's locations, in document order.
TEST(TsParallelWriter, LocationsReadBackAcrossPieces)
{
    for (const GeneratedShape &shape : generatedShapes) {
        if (shape.version != TsVersion::Ts20 || shape.style == LocationStyle::Omitted
            || shape.negativeLines)
            continue;
        const MessageCatalog catalog = generatedCatalogue(shape);
        const Written written = writeWithJobs(catalog, shape, 0);
        const QDir outputDir(QStringLiteral("/p/ts"));
        std::vector<const CatalogMessage *> expected;
        for (const ContextGroup &group : contextGroups(catalog, shape.sortByContext))
            expected.insert(expected.end(), group.messages.begin(), group.messages.end());
        MessageCatalog back;
        const ReadResult read = readDocument(written.document, &back);
        ASSERT_TRUE(read.ok) << shape.name << ": " << read.diagnostics.toStdString();
        std::vector<const CatalogMessage *> readMessages;
        for (const CatalogMessage &message : back.messages())
            readMessages.push_back(&message);
        EXPECT_EQ(locationDump(readMessages, outputDir), locationDump(expected, outputDir))
            << shape.name;
    }
}

// Texts that cannot be written are found by the piece that writes them; the
// one named is the first in catalogue order, whichever piece comes first in
// the document, and nothing is written.
TEST(TsParallelWriter, FirstFailureInCatalogueOrderIsNamed)
{
    const GeneratedShape shape = { "failures", 6000, 900, LocationStyle::Relative, TsVersion::Ts20,
        true, false, false, false };
    MessageCatalog catalog = generatedCatalogue(shape);
    QList<CatalogMessage> messages = catalog.messages();
    // Early in the catalogue, late in the document (sorted by context).
    messages[40].setContext(QStringLiteral("zzz"));
    messages[40].setId(QStringLiteral("i\x01"));
    // Late in the catalogue, first in the document.
    messages[5900].setContext(QStringLiteral("aaa"));
    messages[5900].setLocations({ SourceLocation { QStringLiteral("/p/src/b\x02.php"), 3 } });
    catalog.setMessages(messages);
    for (const int jobs : { 1, 2, 16 }) {
        const Written written = writeWithJobs(catalog, shape, jobs);
        EXPECT_FALSE(written.ok) << jobs;
        EXPECT_TRUE(written.document.isEmpty()) << jobs;
        EXPECT_EQ(written.diagnostics,
            QStringList { QStringLiteral("Cannot write TS file: message id \"i\\x01\" holds "
                                         "U+0001, which a TS file cannot hold there") })
            << jobs;
    }
}

} // namespace
