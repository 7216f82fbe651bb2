// SPDX-License-Identifier: Apache-2.0
// The run of phrasegrab from arguments to exit status.
#include "update-tool/update_tool.h"

#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "fileio/thread_heaps.h"
#include "formats/ts/ts_text_escaping.h"
#include "parallel/parallel_work.h"
#include "parallel/worker_pool.h"
#include "update-tool/command_line.h"
#include "update-tool/extract_sources.h"
#include "update-tool/refresh_ts_files.h"
#include "update-tool/source_scan.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Whether a TS file can name the source file in a location; a name it
// cannot hold is warned about (its control characters shown as \x..).
bool isNameable(const QString &sourceFile)
{
    const qsizetype position = firstUnholdableInPlainText(sourceFile);
    if (position < 0)
        return true;
    QString shown;
    for (const QChar character : QDir::current().relativeFilePath(sourceFile)) {
        if (character.unicode() < 0x20)
            shown += QStringLiteral("\\x%1").arg(character.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += character;
    }
    printWarning(QStringLiteral("phrasegrab warning: '%1' is not read: its name holds U+%2, which "
                                "a TS file cannot hold; the messages of this file are kept.\n")
                     .arg(shown)
                     .arg(sourceFile.at(position).unicode(), 4, 16, QLatin1Char('0')));
    return false;
}

// Leaves out the files whose names no TS file could hold, so that one such
// name does not stop the update of every file; false when one was left out.
// A PHP file takes its template with it, which is read in its class context.
// The names are checked on up to jobs threads first; only a list with a name
// to warn about is gone through again.
bool dropUnnameableSources(QList<SourcePair> &pairs, const Jobs &jobs)
{
    std::atomic<bool> allHoldable { true };
    runChunks(pairs.size(), jobs, 1024, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const SourcePair &pair = pairs.at(i);
            if (firstUnholdableInPlainText(pair.phpFile) >= 0
                || firstUnholdableInPlainText(pair.templateFile) >= 0)
                allHoldable = false;
        }
    });
    if (allHoldable)
        return true;

    bool all = true;
    QList<SourcePair> kept;
    kept.reserve(pairs.size());
    for (SourcePair &pair : pairs) {
        if (!pair.phpFile.isEmpty() && !isNameable(pair.phpFile)) {
            all = false;
            continue;
        }
        if (!pair.templateFile.isEmpty() && !isNameable(pair.templateFile)) {
            all = false;
            pair.templateFile.clear();
            if (pair.phpFile.isEmpty())
                continue;
        }
        kept.append(std::move(pair));
    }
    pairs = std::move(kept);
    return all;
}

} // namespace

int runUpdateTool(const QStringList &arguments, RunEnd end)
{
    UpdateRequest request;
    switch (readCommandLine(arguments, request)) {
    case CommandLineResult::ExitSuccess:
        return 0;
    case CommandLineResult::ExitFailure:
        return 1;
    case CommandLineResult::Run:
        break;
    }

    // A file named twice is updated once.
    QStringList tsFiles = request.tsFiles;
    std::sort(tsFiles.begin(), tsFiles.end());
    tsFiles.erase(std::unique(tsFiles.begin(), tsFiles.end()), tsFiles.end());
    // The threads' heaps grew in steps of a few pages: 3,500 mprotect calls
    // for one TS file and the benchmark tree, 14,000 for ten files, each of
    // which stalls the page faults of every thread. Steps of 8 MiB keep the
    // peak of one file where it was (16 MiB raised it by a fifth); ten files
    // merged at once need 16 MiB.
    constexpr qsizetype mebibyte = qsizetype(1024) * 1024;
    growThreadHeapsInLargeSteps((tsFiles.size() > 1 ? 16 : 8) * mebibyte);

    // The TS files are read one after the other on a thread of their own
    // while the sources are scanned, which then take one thread fewer, so
    // that the run keeps to its jobs. The reading begins no file after the
    // scan; the update waits only for the file being read then, and reads
    // the others itself (each with its share of the threads). The reading
    // gets copies, since the scan goes on changing the request.
    // The threads of the whole run, which every piece of parallel work
    // takes its helpers from.
    WorkerPool pool;
    const Jobs jobs(request.jobs, &pool);
    std::vector<TsFileInput> tsInputs = tsFileInputs(tsFiles, jobs);
    const int jobCount = resolvedJobCount(jobs);
    const bool readDuringScan = jobCount > 1 && !tsInputs.empty();
    const Jobs scanJobs = readDuringScan ? jobs.withCount(jobCount - 1) : jobs;
    ReadClaims claims(tsInputs.size());
    std::atomic<bool> scanDone { false };
    std::atomic<bool> readingDone { false };
    std::thread reading;
    if (readDuringScan) {
        reading = std::thread(
            [&tsInputs, &claims, &scanDone, &readingDone, sourceLanguage = request.sourceLanguage,
                targetLanguage = request.targetLanguage, flags = request.flags] {
                for (size_t i = 0; i < tsInputs.size() && !scanDone; ++i) {
                    if (!claims.claim(i))
                        continue;
                    readTsFile(tsInputs[i], sourceLanguage, targetLanguage, flags);
                    claims.markRead(i);
                }
                readingDone = true;
            });
    }

    // After all arguments, so that every -exclude applies wherever it stands.
    if (!request.sourceDirectory.isEmpty()
        && !scanSourceTree(request.sourceDirectory, request.sourceFiles, &request.otherTemplates,
            request.excludePatterns, scanJobs))
        request.scanIncomplete = true;
    if (request.sourceDirectory.isEmpty())
        request.flags |= UpdateFlag::NoSourcePath;

    QList<SourcePair> pairs
        = buildSourcePairs(request.sourceFiles, &request.otherTemplates, scanJobs);
    const bool allNameable = dropUnnameableSources(pairs, scanJobs);
    MessageCatalog extracted;
    CatalogIoOptions loadOptions;
    const bool extractedAll = extractSources(pairs, extracted, loadOptions, scanJobs);
    // Messages of sources that could not be read look deleted; they become
    // obsolete, which keeps their translations, but are never dropped.
    const bool incomplete = request.scanIncomplete || !extractedAll || !allNameable;
    if (incomplete) {
        printWarning(QStringLiteral(
            "phrasegrab error: Not every source could be read; obsolete messages are kept.\n"));
        request.flags &= ~UpdateFlags(UpdateFlag::DropObsolete);
    }

    // While the reading finishes its last file, the update takes one
    // thread fewer.
    scanDone = true;
    Jobs updateJobs = jobs;
    if (readDuringScan && readingDone)
        reading.join();
    else if (readDuringScan)
        updateJobs = jobs.withCount(std::max(1, jobCount - 1));
    bool refreshed = true;
    bool wouldChange = false;
    if (!tsFiles.isEmpty())
        refreshed = refreshTsFiles(extracted, tsInputs, request.sourceLanguage,
            request.targetLanguage, request.flags, &wouldChange, updateJobs, &claims, end);
    if (reading.joinable())
        reading.join();
    releaseAtEnd(end, jobs, pairs, request.sourceFiles);
    if (request.fileArgumentCount == 0) {
        showUsage();
        return 1;
    }
    if (!refreshed || incomplete || request.skippedTsFile)
        return 1;
    return wouldChange ? 2 : 0;
}
