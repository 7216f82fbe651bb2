// The release flow of phrasebake.
#include "release-tool/release_flow.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "release-tool/placeholder_check.h"

#include "phrase_version.h"

bool loadReleaseInput(MessageCatalog &catalog, const QString &fileName)
{
    CatalogIoOptions options;
    if (!catalog.load(fileName, options, QStringLiteral("auto"))) {
        printWarning(QStringLiteral("phrasebake error: %1\n").arg(options.diagnosticText()));
        return false;
    }
    if (!options.diagnostics.isEmpty())
        printWarning(options.diagnosticText());
    return true;
}

bool releaseCatalog(
    MessageCatalog &catalog, const ReleaseOutput &output, const ReleaseSettings &settings)
{
    const QString &outputName = output.phmFileName;
    {
        // The set points into the catalogue, so it is used up before the
        // catalogue changes again.
        const DuplicateSet duplicates = catalog.collapseDuplicates();
        MessageCatalog::warnDuplicates(outputName, duplicates, settings.verbose);
    }
    if (settings.verbose)
        printWarning(QStringLiteral("Updating '%1'...\n").arg(outputName));
    if (settings.removeIdentical) {
        if (settings.verbose) {
            printWarning(QStringLiteral("Removing translations equal to source text in '%1'...\n")
                             .arg(outputName));
        }
        catalog.dropIdenticalTranslations();
    }

    return saveReleaseOutput(catalog, output, settings);
}

bool releaseCatalog(
    MessageCatalog &catalog, const QString &outputName, const ReleaseSettings &settings)
{
    return releaseCatalog(catalog, releaseOutputFor({}, outputName, settings), settings);
}

bool releaseTsFile(const ReleaseOutput &output, const ReleaseSettings &settings)
{
    MessageCatalog catalog;
    if (!loadReleaseInput(catalog, output.inputs.first()))
        return false;
    return releaseCatalog(catalog, output, settings);
}

int runRelease(const QStringList &arguments)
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
    // Every output is compared with every input and every other output
    // before anything is read, so no file written can replace one that is
    // still to be read or one written before.
    const QList<ReleaseOutput> outputs = releaseOutputsFor(inputs, settings);
    if (!checkReleaseOutputs(outputs, inputs, settings))
        return 1;

    if (settings.placeholderCheck != PlaceholderCheck::Off && !checkPlaceholders(inputs, settings))
        return 1;

    if (settings.phmOutputName.isEmpty()) {
        for (const ReleaseOutput &output : outputs) {
            if (!releaseTsFile(output, settings))
                return 1;
        }
        return 0;
    }
    MessageCatalog combinedCatalog;
    for (const QString &fileName : inputs) {
        if (!loadReleaseInput(combinedCatalog, fileName))
            return 1;
    }
    return releaseCatalog(combinedCatalog, outputs.first(), settings) ? 0 : 1;
}
