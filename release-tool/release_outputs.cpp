// SPDX-License-Identifier: Apache-2.0
// The outputs of a phrasebake run: naming, checks and the save.
#include "release-tool/release_outputs.h"

#include "catalog/catalog_file_save.h"
#include "catalog/catalog_io_options.h"
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "fileio/file_identity.h"
#include "formats/phm/compiled_message_selection.h"
#include "formats/phm/phm_settings.h"
#include "formats/phm/php_array_writer.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

// A name together with what it stands for on disk, so that names are
// compared by the file they reach, not only by their spelling.
struct NamedFile {
    QString name;
    QString path; // absolute and cleaned
    FileIdentity identity;

    explicit NamedFile(const QString &fileName)
        : name(fileName)
        , path(QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()))
        , identity(fileIdentity(fileName))
    {
    }

    bool isSameFileAs(const NamedFile &other) const
    {
        return path == other.path || identity.isSameFileAs(other.identity);
    }
};

// Whether the load of the name would reach a loader: a name whose format
// has none (a PHM file) fails its load before anything is written.
bool hasLoader(const QString &input)
{
    const FormatHandler *handler
        = findFormatHandler(formatForFileName(input, QStringLiteral("auto")));
    return handler && handler->loader;
}

// One file that the run writes and the output it belongs to.
struct OutputFile {
    NamedFile file;
    qsizetype output;
};

void printError(const QString &text)
{
    printWarning(QStringLiteral("phrasebake error: ") + text + QLatin1Char('\n'));
}

void printSaveError(const QString &fileName, const CatalogIoOptions &options)
{
    printError(QStringLiteral("cannot save '%1': %2").arg(fileName, options.diagnosticText()));
}

} // namespace

QString phmFileNameFor(const QString &tsFileName)
{
    QString name = tsFileName;
    for (const FormatHandler &handler : formatHandlers()) {
        const QString suffix = QLatin1Char('.') + handler.extension;
        if (name.endsWith(suffix)) {
            name.chop(suffix.size());
            break;
        }
    }
    return name + QLatin1String(".phm");
}

QString phpArrayFileNameFor(const QString &phmFileName)
{
    return phmFileName + QLatin1String(".php");
}

ReleaseOutput releaseOutputFor(
    const QStringList &inputs, const QString &phmFileName, const ReleaseSettings &settings)
{
    ReleaseOutput output;
    output.inputs = inputs;
    output.phmFileName = phmFileName;
    if (settings.phpArray)
        output.phpArrayFileName = phpArrayFileNameFor(phmFileName);
    return output;
}

QList<ReleaseOutput> releaseOutputsFor(const QStringList &inputs, const ReleaseSettings &settings)
{
    if (!settings.phmOutputName.isEmpty())
        return { releaseOutputFor(inputs, settings.phmOutputName, settings) };
    QList<ReleaseOutput> outputs;
    for (const QString &input : inputs)
        outputs.append(releaseOutputFor({ input }, phmFileNameFor(input), settings));
    return outputs;
}

bool checkReleaseOutputs(const QList<ReleaseOutput> &outputs, const QStringList &inputs,
    const ReleaseSettings &settings, bool *sharedFiles)
{
    if (sharedFiles)
        *sharedFiles = false;
    if (settings.phmOutputIsTsFile) {
        printError(QStringLiteral("the PHM output '%1' is also given as a TS file")
                       .arg(settings.phmOutputName));
        return false;
    }
    // A compiled file has no place beside standard output ("-.php" in the
    // working directory would surprise everyone).
    if (settings.phpArray && settings.phmOutputName == QLatin1String("-")) {
        printError(QStringLiteral("-phparray needs a PHM file name, not standard output"));
        return false;
    }

    std::vector<NamedFile> loadedInputs;
    for (const QString &input : inputs) {
        if (hasLoader(input))
            loadedInputs.emplace_back(input);
    }
    // Every PHM file first, then every compiled PHP file; standard output
    // is no file.
    std::vector<OutputFile> files;
    for (const bool phpArray : { false, true }) {
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            const ReleaseOutput &output = outputs.at(i);
            const QString &name = phpArray ? output.phpArrayFileName : output.phmFileName;
            const bool loads = output.inputs.size() != 1 || hasLoader(output.inputs.first());
            if (loads && !name.isEmpty() && name != QLatin1String("-"))
                files.push_back({ NamedFile(name), i });
        }
    }

    for (const OutputFile &file : files) {
        for (const NamedFile &input : loadedInputs) {
            if (file.file.isSameFileAs(input)) {
                printError(QStringLiteral("the PHM output '%1' is also given as a TS file")
                               .arg(file.file.name));
                return false;
            }
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (!files[i].file.isSameFileAs(files[j].file))
                continue;
            const ReleaseOutput &first = outputs.at(files[i].output);
            const ReleaseOutput &second = outputs.at(files[j].output);
            if (files[i].output == files[j].output) {
                printError(QStringLiteral("the outputs '%1' and '%2' are one file")
                               .arg(files[i].file.name, files[j].file.name));
                return false;
            }
            // One TS file named twice gives the same bytes twice.
            if (NamedFile(first.inputs.first()).isSameFileAs(NamedFile(second.inputs.first()))) {
                if (sharedFiles)
                    *sharedFiles = true;
                continue;
            }
            printError(QStringLiteral("'%1' and '%2' would both be written to '%3'")
                           .arg(first.inputs.first(), second.inputs.first(), files[j].file.name));
            return false;
        }
    }
    return true;
}

bool prepareReleaseOutput(const MessageCatalog &catalog, const ReleaseOutput &output,
    const ReleaseSettings &settings, const Jobs &jobs, PreparedRelease *prepared)
{
    // The writers stay quiet: their report tells what a file on disk holds,
    // so it is printed after the commit, and a failed save prints only why.
    CatalogIoOptions options;
    options.setFormatSettings(PhmSettings { false, settings.ignoreUnfinished, jobs });
    SaveRequest request;
    request.dryRun = settings.checkOnly;
    prepared->counts = countCompiledMessages(catalog, settings.ignoreUnfinished);
    // Both files are complete beside their targets before either replaces
    // its old file, so a failure up to the first commit leaves both old.
    bool complete = true;
    if (!prepareCatalogFile(catalog, output.phmFileName, options, QStringLiteral("phm"), request,
            &prepared->phm, &complete)) {
        printSaveError(output.phmFileName, options);
        return false;
    }
    if (!output.phpArrayFileName.isEmpty()
        && !prepareCatalogFile(catalog, output.phpArrayFileName, options, writePhpArrayFile,
            request, &prepared->phpArray, &complete)) {
        prepared->phm.discard();
        printSaveError(output.phpArrayFileName, options);
        return false;
    }
    return true;
}

bool commitReleaseOutput(
    PreparedRelease &prepared, const ReleaseOutput &output, const ReleaseSettings &settings)
{
    CatalogIoOptions options;
    if (!commitCatalogFile(prepared.phm, options, nullptr)) {
        prepared.phpArray.discard();
        printSaveError(output.phmFileName, options);
        return false;
    }
    if (settings.verbose) {
        CatalogIoOptions report;
        report.setFormatSettings(PhmSettings { true, settings.ignoreUnfinished });
        reportCompiledMessages(prepared.counts, report);
        printWarning(report.diagnosticText());
    }
    if (!output.phpArrayFileName.isEmpty()
        && !commitCatalogFile(prepared.phpArray, options, nullptr)) {
        printSaveError(output.phpArrayFileName, options);
        return false;
    }
    return true;
}

bool saveReleaseOutput(const MessageCatalog &catalog, const ReleaseOutput &output,
    const ReleaseSettings &settings, const Jobs &jobs)
{
    PreparedRelease prepared;
    return prepareReleaseOutput(catalog, output, settings, jobs, &prepared)
        && (settings.checkOnly || commitReleaseOutput(prepared, output, settings));
}
