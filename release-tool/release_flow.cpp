// SPDX-License-Identifier: Apache-2.0
// The release flow of phrasebake.
#include "release-tool/release_flow.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "formats/ts/ts_settings.h"
#include "parallel/parallel_work.h"
#include "parallel/worker_pool.h"
#include "release-tool/placeholder_check.h"

#include "phrase_version.h"

#include <vector>

bool loadReleaseInput(MessageCatalog &catalog, const QString &fileName, const Jobs &readJobs)
{
    CatalogIoOptions options;
    TsSettings reading;
    reading.readJobs = readJobs;
    options.setFormatSettings(reading);
    if (!catalog.load(fileName, options, QStringLiteral("auto"))) {
        printWarning(QStringLiteral("phrasebake error: %1\n").arg(options.diagnosticText()));
        return false;
    }
    if (!options.diagnostics.isEmpty())
        printWarning(options.diagnosticText());
    return true;
}

void cleanForRelease(MessageCatalog &catalog, const QString &outputName,
    const ReleaseSettings &settings, const Jobs &jobs)
{
    // A check updates nothing, so it prints no progress.
    const bool progress = settings.verbose && !settings.checkOnly;
    {
        // The set points into the catalogue, so it is used up before the
        // catalogue changes again.
        const DuplicateSet duplicates = catalog.collapseDuplicates(nullptr, jobs);
        MessageCatalog::warnDuplicates(outputName, duplicates, settings.verbose);
    }
    if (progress)
        printWarning(QStringLiteral("Updating '%1'...\n").arg(outputName));
    if (settings.removeIdentical) {
        if (progress) {
            printWarning(QStringLiteral("Removing translations equal to source text in '%1'...\n")
                             .arg(outputName));
        }
        catalog.dropIdenticalTranslations();
    }
}

bool releaseCatalog(MessageCatalog &catalog, const ReleaseOutput &output,
    const ReleaseSettings &settings, const Jobs &jobs)
{
    cleanForRelease(catalog, output.phmFileName, settings, jobs);
    return saveReleaseOutput(catalog, output, settings, jobs);
}

bool releaseCatalog(
    MessageCatalog &catalog, const QString &outputName, const ReleaseSettings &settings)
{
    return releaseCatalog(catalog, releaseOutputFor({}, outputName, settings), settings,
        releaseThreadCount(settings));
}

namespace {

// One TS file of the per-file mode, made ready on some thread: loaded,
// cleaned and its files prepared beside their targets.
struct PerFileRelease {
    bool prepared = false;
    PreparedRelease files;
    QByteArray printed; // what the preparation printed, printed in its turn
};

bool prepareTsFile(const ReleaseOutput &output, const ReleaseSettings &settings,
    const Jobs &readJobs, RunEnd end, PreparedRelease *prepared)
{
    MessageCatalog catalog;
    if (!loadReleaseInput(catalog, output.inputs.first(), readJobs))
        return false;
    cleanForRelease(catalog, output.phmFileName, settings, readJobs);
    const bool ready = prepareReleaseOutput(catalog, output, settings, readJobs, prepared);
    releaseAtEnd(end, readJobs, catalog);
    return ready;
}

// The per-file mode: the files are read and compiled on several threads,
// and replaced in argument order, so that the output and what is printed
// are those of one file after the other. A real run ends at the first
// failure, a check goes on to report every file.
int releasePerFile(const QList<ReleaseOutput> &outputs, const ReleaseSettings &settings,
    const Jobs &jobs, RunEnd end)
{
    const int threads = resolvedJobCount(jobs);
    // Only a lone file's catalogue may be left to the end: the catalogues
    // of several files would add up.
    const RunEnd endOfEach = outputs.size() == 1 ? end : RunEnd::FreeValues;
    std::vector<PerFileRelease> items(size_t(outputs.size()));
    // The threads that the files do not take read the large files in pieces.
    const Jobs readJobs
        = jobs.withCount(qMax(1, threads / int(qMin(outputs.size(), qsizetype(threads)))));
    bool allReleased = true;
    const bool finished = runInOrder(
        outputs.size(), jobs, threads,
        [&](qsizetype i) {
            PerFileRelease &item = items[size_t(i)];
            WarningBuffer printed;
            item.prepared
                = prepareTsFile(outputs.at(i), settings, readJobs, endOfEach, &item.files);
            item.printed = printed.takeText();
        },
        [&](qsizetype i) {
            // Taken out, so that its memory goes once it is done.
            PerFileRelease item = std::move(items[size_t(i)]);
            printCollectedWarnings(item.printed);
            const bool released = item.prepared
                && (settings.checkOnly || commitReleaseOutput(item.files, outputs.at(i), settings));
            allReleased = allReleased && released;
            return released || settings.checkOnly;
        });
    return finished && allReleased ? 0 : 1;
}

} // namespace

int runRelease(const QStringList &arguments, RunEnd end)
{
    ReleaseSettings settings;
    switch (parseReleaseArguments(arguments, &settings)) {
    case ReleaseCommand::ShowHelp:
        printWarning(releaseUsageText());
        return 0;
    case ReleaseCommand::ShowVersion:
        printToolVersion("phrasebake");
        return 0;
    case ReleaseCommand::UsageError:
        printWarning(releaseUsageText());
        return 1;
    case ReleaseCommand::Run:
        break;
    }

    const QStringList inputs = releaseInputFiles(arguments, settings);
    // The threads of the whole run, which every piece of parallel work
    // takes its helpers from.
    WorkerPool pool;
    const Jobs jobs(releaseThreadCount(settings), &pool);
    // Every output is compared with every input and every other output
    // before anything is read, so no file written can replace one that is
    // still to be read or one written before.
    const QList<ReleaseOutput> outputs = releaseOutputsFor(inputs, settings);
    bool sharedFiles = false;
    if (!checkReleaseOutputs(outputs, inputs, settings, &sharedFiles))
        return 1;

    if (settings.placeholderCheck != PlaceholderCheck::Off && !checkPlaceholders(inputs, settings))
        return 1;

    if (settings.phmOutputName.isEmpty())
        // A file written twice is written one after the other, so that the
        // second finds the first's bytes and leaves the file alone.
        return releasePerFile(outputs, settings, sharedFiles ? jobs.withCount(1) : jobs, end);
    MessageCatalog combinedCatalog;
    bool loaded = true;
    for (const QString &fileName : inputs) {
        // A check reads on to report every file that does not load.
        loaded = loadReleaseInput(combinedCatalog, fileName, jobs) && loaded;
        if (!loaded && !settings.checkOnly)
            return 1;
    }
    const bool released
        = loaded && releaseCatalog(combinedCatalog, outputs.first(), settings, jobs);
    releaseAtEnd(end, jobs, combinedCatalog);
    return released ? 0 : 1;
}
