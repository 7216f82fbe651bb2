// SPDX-License-Identifier: Apache-2.0
// Extraction of the messages of all source pairs into one catalogue.
//
// With several jobs each pair is read, decoded and scanned on a worker into a
// catalogue of its own, with its warnings held in a buffer; the calling
// thread then takes the pairs in list order, prints their warnings and
// merges their messages occurrence by occurrence, so that the catalogue and
// standard error come out as from the one-thread loop.
#include "update-tool/extract_sources.h"

#include "catalog/warning_channel.h"
#include "formats/php/php_settings.h"
#include "parallel/parallel_work.h"

#include <utility>
#include <vector>

namespace {

const QString phpFormat = QStringLiteral("php");

// Loads the pair into catalogue, PHP file first; false when a file could not
// be read.
bool loadPair(const SourcePair &pair, MessageCatalog &catalog, CatalogIoOptions &options)
{
    bool complete = true;
    options.setFormatSettings(PhpSettings());
    if (!pair.phpFile.isEmpty())
        complete &= catalog.load(pair.phpFile, options, phpFormat);
    if (!pair.templateFile.isEmpty())
        complete &= catalog.load(pair.templateFile, options, phpFormat);
    return complete;
}

// What one pair gave on a worker: its messages taken out of the catalogue
// they were read into, which the worker frees itself (memory freed on
// another thread goes back to the heap of the thread that took it, and
// both then wait for each other).
struct PairExtraction {
    QList<CatalogMessage> messages;
    // MessageCatalog::identityHash of each message, made on the worker.
    std::vector<size_t> identities;
    QByteArray codecName;
    QByteArray warnings;
    QStringList diagnostics;
    bool complete = true;
};

// Merges the messages of one pair as their occurrences were merged into it:
// the first with the joined extra comments and the plural mark, then each
// further location alone. Two pairs never share a file, so no location of
// the pair is known to the catalogue yet. New messages are moved over.
void mergePair(PairExtraction &pair, MessageCatalog &extracted)
{
    for (qsizetype i = 0; i < pair.messages.size(); ++i) {
        CatalogMessage &message = pair.messages[i];
        // The occurrences differ in fields that the identity leaves out.
        const size_t identity = pair.identities[size_t(i)];
        // Most messages occur once in a file and are merged as they are.
        if (message.extraLocations().isEmpty()) {
            extracted.takeOrMerge(message, identity);
            continue;
        }
        const SourceLocationList further = message.extraLocations();
        message.setExtraLocations({});
        CatalogMessage occurrence = message;
        extracted.takeOrMerge(message, identity);
        occurrence.setExtraComment(QString());
        occurrence.setPlural(false);
        for (const SourceLocation &location : further) {
            occurrence.setLocations({ location });
            extracted.addOrMerge(occurrence, identity);
        }
    }
    // Every loader that ran selected its codec.
    static const QByteArray untouchedCodec = MessageCatalog().codecName();
    if (pair.codecName != untouchedCodec)
        extracted.selectCodec(pair.codecName);
}

} // namespace

bool extractSources(const QList<SourcePair> &pairs, MessageCatalog &extracted,
    CatalogIoOptions &options, const Jobs &jobs)
{
    bool complete = true;
    const int threadCount = resolvedJobCount(jobs);
    if (threadCount <= 1 || pairs.size() <= 1) {
        for (const SourcePair &pair : pairs)
            complete &= loadPair(pair, extracted, options);
    } else {
        // Slots of consumed pairs are emptied, so that memory holds only the
        // pairs in flight.
        std::vector<PairExtraction> results(size_t(pairs.size()));
        const auto produce = [&](qsizetype i) {
            PairExtraction &result = results[size_t(i)];
            WarningBuffer warnings;
            CatalogIoOptions pairOptions;
            MessageCatalog catalog;
            result.complete = loadPair(pairs.at(i), catalog, pairOptions);
            result.codecName = catalog.codecName();
            // Unshared once the catalogue lets go of it, so that the merge
            // can move messages out of it.
            result.messages = catalog.messages();
            catalog.setMessages(QList<CatalogMessage>());
            result.identities.reserve(size_t(result.messages.size()));
            for (const CatalogMessage &message : std::as_const(result.messages))
                result.identities.push_back(MessageCatalog::identityHash(message));
            result.warnings = warnings.takeText();
            result.diagnostics = std::move(pairOptions.diagnostics);
        };
        const auto consume = [&](qsizetype i) {
            PairExtraction result = std::move(results[size_t(i)]);
            printCollectedWarnings(result.warnings);
            mergePair(result, extracted);
            options.diagnostics += result.diagnostics;
            complete &= result.complete;
            return true;
        };
        // A result holds the messages of one pair, a few kilobytes; room for
        // many lets the workers go on while the calling thread waits for its
        // turn on a busy machine or for one large file (a generated list of
        // 4 MB in the benchmark tree takes 25 ms, in which the workers
        // filled a window of 64 results a thread), and the merging thread,
        // which is what the scan waits for, wakes them seldom.
        runInOrder(pairs.size(), threadCount, 256 * qsizetype(threadCount), produce, consume);
    }
    const QString diagnostics = options.diagnosticText();
    if (!diagnostics.isEmpty())
        printWarning(diagnostics);
    return complete;
}
