// SPDX-License-Identifier: Apache-2.0
// The per-file update flow of phrasegrab.
#include "update-tool/refresh_ts_files.h"

#include "catalog/catalog_file_save.h"
#include "catalog/warning_channel.h"
#include "formats/po/po_settings.h"
#include "formats/ts/ts_settings.h"
#include "parallel/parallel_work.h"
#include "update-tool/check_report.h"
#include "update-tool/language_from_file_name.h"
#include "update-tool/merge_extracted.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

const QString autoFormat = QStringLiteral("auto");

// Names each duplicate whose translation was dropped, so that the translator
// can check which one should stay.
void warnDroppedTranslations(const QString &displayName, const QList<DroppedTranslation> &dropped)
{
    const auto quoted = [](const QStringList &translations) {
        return QLatin1Char('\'') + translations.join(QLatin1String("' / '")) + QLatin1Char('\'');
    };
    for (const DroppedTranslation &entry : dropped) {
        const CatalogMessage &message = entry.duplicate;
        const QString place = message.fileName().isEmpty()
            ? QString()
            : QStringLiteral(", %1:%2").arg(message.fileName()).arg(message.lineNumber());
        // One arg() call, so that a "%1" in a text stays text.
        printWarning(QStringLiteral("phrasegrab warning: '%1' holds the message '%2' (context "
                                    "'%3'%4) twice with different translations; dropped %5, kept "
                                    "%6.\n")
                         .arg(displayName, message.sourceText(), message.context(), place,
                             quoted(message.translations()), quoted(entry.kept)));
    }
}

// A file that names no target language takes the command line's, else the
// one its name ends in.
void settleTargetLanguage(
    MessageCatalog &catalog, const QString &fileName, const QString &targetLanguage)
{
    if (catalog.targetLanguage().isEmpty())
        catalog.setTargetLanguage(
            targetLanguage.isEmpty() ? languageFromFileName(fileName) : targetLanguage);
}

// The catalogue as read, or started empty; false after printing why a file
// that exists could not be read.
bool loadExisting(const QString &fileName, const QString &displayName, MessageCatalog &catalog,
    CatalogIoOptions &options, const QString &sourceLanguage, const QString &targetLanguage,
    const Jobs &jobs)
{
    if (!QFileInfo::exists(fileName)) {
        settleTargetLanguage(catalog, fileName, targetLanguage);
        if (!sourceLanguage.isEmpty())
            catalog.setSourceLanguage(sourceLanguage);
        return true;
    }
    if (!catalog.load(fileName, options, autoFormat)) {
        printWarning(options.diagnosticText());
        return false;
    }
    QList<DroppedTranslation> dropped;
    catalog.collapseDuplicates(&dropped, jobs);
    warnDroppedTranslations(displayName, dropped);
    options.clearDiagnostics();
    // A language the file names is kept; the command line only warns.
    if (!targetLanguage.isEmpty() && !catalog.targetLanguage().isEmpty()
        && targetLanguage != catalog.targetLanguage())
        printWarning(QStringLiteral("phrasegrab warning: Specified target language '%1' disagrees "
                                    "with existing file's language '%2'. Ignoring.")
                         .arg(targetLanguage, catalog.targetLanguage()));
    if (!sourceLanguage.isEmpty() && sourceLanguage != catalog.sourceLanguage())
        printWarning(QStringLiteral("phrasegrab warning: Specified source language '%1' disagrees "
                                    "with existing file's language '%2'. Ignoring.")
                         .arg(sourceLanguage, catalog.sourceLanguage()));
    settleTargetLanguage(catalog, fileName, targetLanguage);
    return true;
}

// The threads that the reading, the merge and the writer of the file at
// index may use: the files, which are updated side by side, share the run's
// threads, a lone file all of them. A -jobs limit is kept to, the first
// files taking what does not divide evenly; on every core each file takes
// the share rounded up, since the files that take one thread fewer are the
// last to finish (ten files on 15 cores: 385 ms with two threads each, 430
// with two and one). With the run's pool a second thread for each of ten
// files made them 17% faster (290 against 348 ms on 15 cores); without it,
// starting the threads of every piece of work cost more than it gained.
Jobs jobsOfFile(qsizetype index, qsizetype fileCount, const Jobs &jobs)
{
    if (fileCount <= 1)
        return jobs;
    const qsizetype threads = resolvedJobCount(jobs);
    const qsizetype share = jobs.count > 0
        ? threads / fileCount + (index < threads % fileCount ? 1 : 0)
        : (threads + fileCount - 1) / fileCount;
    return jobs.withCount(int(std::max<qsizetype>(1, share)));
}

void settleLocationStyle(MessageCatalog &catalog, UpdateFlags flags)
{
    if (flags.testFlag(UpdateFlag::LocationsNone))
        catalog.setLocationStyle(LocationStyle::Omitted);
    else if (flags.testFlag(UpdateFlag::LocationsRelative))
        catalog.setLocationStyle(LocationStyle::Relative);
    else if (flags.testFlag(UpdateFlag::LocationsAbsolute))
        catalog.setLocationStyle(LocationStyle::Absolute);
}

// What became of one TS file.
struct FileResult {
    bool refreshed = true;
    bool wouldChange = false;
};

// The update of one file read before: merge and save, with everything it
// prints, on the file's threads.
FileResult refreshTsFile(
    const MessageCatalog &extracted, TsFileInput &input, UpdateFlags flags, MessageCatalog &merged)
{
    FileResult result;
    if (!input.loaded) {
        result.refreshed = false;
        return result;
    }
    const bool verbose = flags.testFlag(UpdateFlag::Verbose);
    const QString &fileName = input.fileName;
    const QString &displayName = input.displayName;
    MessageCatalog &catalog = input.catalog;
    CatalogIoOptions &options = input.options;
    if (flags.testFlag(UpdateFlag::NoSourcePath) && !catalog.messages().isEmpty()) {
        printWarning(QStringLiteral("phrasegrab error: '%1' was left as it is: no source path "
                                    "was given, so every message in it would become "
                                    "obsolete.\n")
                         .arg(displayName));
        result.refreshed = false;
        return result;
    }
    if (verbose)
        printWarning(QStringLiteral("Updating '%1'...\n").arg(displayName));

    // A file without locations keeps none, but only that file: taking the
    // setting over to the next files of the run would strip their
    // locations just because of the order of the names.
    UpdateFlags fileFlags = flags;
    if (catalog.locationStyle() == LocationStyle::Omitted)
        fileFlags |= UpdateFlag::LocationsNone;

    CheckCounts counts;
    QString report;
    merged = mergeExtracted(catalog, extracted, fileFlags, report, &counts.merge, input.jobs);
    if (verbose && !report.isEmpty())
        printWarning(report);
    if (flags.testFlag(UpdateFlag::DropObsolete)) {
        const int before = merged.messageCount();
        merged.dropObsolete();
        counts.removedObsolete = before - merged.messageCount();
    }
    merged.dropContextCommentMarkers();
    SaveOutcome outcome = SaveOutcome::Failed;
    if (!saveCatalogFile(merged, fileName, options, autoFormat, input.request, &outcome)) {
        printWarning(options.diagnosticText());
        result.refreshed = false;
    }
    if (outcome == SaveOutcome::WouldChange
        && !(flags.testFlag(UpdateFlag::CheckIgnoresLocations)
            && onlyLocationsChange(catalog, merged, fileName, options, input.request))) {
        counts.locationsWritten = merged.locationStyle() != LocationStyle::Omitted;
        printWarning(checkLine(displayName, counts));
        result.wouldChange = true;
    }
    return result;
}

} // namespace

std::vector<TsFileInput> tsFileInputs(const QStringList &tsFiles, const Jobs &jobs)
{
    std::vector<TsFileInput> inputs(static_cast<size_t>(tsFiles.size()));
    for (qsizetype i = 0; i < tsFiles.size(); ++i) {
        inputs[size_t(i)].fileName = tsFiles.at(i);
        inputs[size_t(i)].jobs = jobsOfFile(i, tsFiles.size(), jobs);
    }
    return inputs;
}

void readTsFile(TsFileInput &input, const QString &sourceLanguage, const QString &targetLanguage,
    UpdateFlags flags)
{
    if (input.read)
        return;
    input.read = true;
    WarningBuffer buffer;
    const bool sortByContext = !flags.testFlag(UpdateFlag::NoContextSort);
    input.displayName = QDir::current().relativeFilePath(input.fileName);
    TsSettings tsSettings;
    tsSettings.sortByContext = sortByContext;
    tsSettings.readJobs = input.jobs;
    tsSettings.writeJobs = input.jobs;
    input.options.setFormatSettings(tsSettings);
    input.options.setFormatSettings(PoSettings { sortByContext });
    // Taken before the file is read: an edit made while the update runs
    // then shows as a different file when it is to be replaced.
    input.request.expectedIdentity = fileIdentity(input.fileName);
    input.request.dryRun = flags.testFlag(UpdateFlag::CheckOnly);
    input.loaded = loadExisting(input.fileName, input.displayName, input.catalog, input.options,
        sourceLanguage, targetLanguage, input.jobs);
    if (input.loaded) {
        // Folded: a TS file beside the source tree names "../src/a.php",
        // and the similar-text test and the placement by line compare the
        // names with those of the scan exactly. Done here, with the lookups
        // the merge needs, while the scan runs.
        input.catalog.absolutizeLocations(
            QDir(QFileInfo(input.fileName).absolutePath()), DotSegments::Folded, input.jobs);
        settleLocationStyle(input.catalog, flags);
        input.catalog.prepareLookups(input.jobs);
    }
    input.printed = buffer.takeText();
}

bool refreshTsFiles(MessageCatalog &extracted, std::vector<TsFileInput> &inputs,
    const QString &sourceLanguage, const QString &targetLanguage, UpdateFlags flags,
    bool *anyWouldChange, const Jobs &jobs, ReadClaims *claims, RunEnd end)
{
    // Each file on the next free thread, what it prints kept aside and
    // printed here in file order, so that the output is that of one thread.
    // Several files share the extracted catalogue, whose lookup indexes are
    // built first, so that the merges only read it.
    const qsizetype count = qsizetype(inputs.size());
    std::vector<FileResult> results(static_cast<size_t>(count));
    if (count > 1) {
        extracted.prepareLookups(jobs);
        extracted.prepareLocationLookups(jobs);
    }
    const int threadCount = resolvedJobCount(jobs);
    const auto produce = [&](qsizetype i) {
        TsFileInput &input = inputs[size_t(i)];
        if (!claims || claims->claim(size_t(i))) {
            readTsFile(input, sourceLanguage, targetLanguage, flags);
            if (claims)
                claims->markRead(size_t(i));
        } else {
            claims->waitUntilRead(size_t(i));
        }
        WarningBuffer buffer;
        MessageCatalog merged;
        results[size_t(i)] = refreshTsFile(extracted, input, flags, merged);
        // Freeing catalogues of this size takes as long as parts of the
        // merge; a lone file lets go of its three on several threads. With
        // no more files than threads, each thread updates one file, and
        // nothing would take the memory it frees again before the end: the
        // free of the last file to finish was all the run waited for.
        if (count == 1)
            releaseAtEnd(end, jobs, merged, input.catalog, extracted);
        else if (count <= threadCount)
            releaseAtEnd(end, 1, merged, input.catalog);
        // What reading the file printed comes first, as when it is read
        // just before its merge.
        QByteArray printed = input.printed + buffer.takeText();
        input = TsFileInput();
        input.printed = std::move(printed);
    };
    const auto consume = [&](qsizetype i) {
        printCollectedWarnings(inputs[size_t(i)].printed);
        inputs[size_t(i)].printed.clear();
        return true;
    };
    runInOrder(count, threadCount, threadCount, produce, consume, false);
    releaseAtEnd(end, 1, extracted);

    bool allRefreshed = true;
    for (const FileResult &result : results) {
        allRefreshed &= result.refreshed;
        if (result.wouldChange && anyWouldChange)
            *anyWouldChange = true;
    }
    return allRefreshed;
}
