// The release flow of phrasebake.
#include "release-tool/release_flow.h"

#include "catalog/catalog_io_options.h"
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "fileio/file_identity.h"
#include "formats/phm/phm_settings.h"
#include "formats/phm/php_array_save.h"
#include "release-tool/placeholder_check.h"

#include "phrase_version.h"

#include <QDir>
#include <QFileInfo>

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

QString phpArrayFileNameFor(const QString &phmFileName)
{
    return phmFileName + QLatin1String(".php");
}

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

bool releaseCatalog(
    MessageCatalog &catalog, const QString &outputName, const ReleaseSettings &settings)
{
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

    CatalogIoOptions options;
    options.setFormatSettings(PhmSettings { settings.verbose, settings.ignoreUnfinished });
    if (!catalog.save(outputName, options, QStringLiteral("phm"))) {
        printWarning(QStringLiteral("phrasebake error: cannot save '%1': %2\n")
                         .arg(outputName, options.diagnosticText()));
        return false;
    }
    if (!options.diagnostics.isEmpty())
        printWarning(options.diagnosticText());

    if (settings.phpArray) {
        const QString phpName = phpArrayFileNameFor(outputName);
        CatalogIoOptions phpOptions;
        phpOptions.setFormatSettings(PhmSettings { false, settings.ignoreUnfinished });
        if (!savePhpArrayFile(catalog, phpName, phpOptions)) {
            printWarning(QStringLiteral("phrasebake error: cannot save '%1': %2\n")
                             .arg(phpName, phpOptions.diagnosticText()));
            return false;
        }
    }
    return true;
}

// The TS file among inputs that outputName also stands for, under another
// spelling ("./de.ts") or through a hard or symbolic link; empty when none.
QString inputBehindOutput(const QString &outputName, const QStringList &inputs)
{
    if (outputName == QLatin1String("-"))
        return QString();
    const FileIdentity output = fileIdentity(outputName);
    const QString outputPath = QFileInfo(outputName).absoluteFilePath();
    for (const QString &input : inputs) {
        if (output.isSameFileAs(fileIdentity(input))
            || QDir::cleanPath(QFileInfo(input).absoluteFilePath()) == QDir::cleanPath(outputPath))
            return input;
    }
    return QString();
}

bool releaseTsFile(const QString &tsFileName, const ReleaseSettings &settings)
{
    MessageCatalog catalog;
    if (!loadReleaseInput(catalog, tsFileName))
        return false;
    return releaseCatalog(catalog, phmFileNameFor(tsFileName), settings);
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

    if (settings.phmOutputIsTsFile) {
        printWarning(QStringLiteral("phrasebake error: the PHM output '%1' is also given as a TS "
                                    "file\n")
                         .arg(settings.phmOutputName));
        return 1;
    }

    const bool combined = !settings.phmOutputName.isEmpty();
    const QStringList inputs = releaseInputFiles(arguments, settings);
    // Every output is compared with every input before anything is read, so
    // no PHM file can overwrite a TS file that is still to be read.
    QStringList outputs = combined ? QStringList(settings.phmOutputName) : [&] {
        QStringList names;
        for (const QString &input : inputs)
            names.append(phmFileNameFor(input));
        return names;
    }();
    if (settings.phpArray) {
        // A compiled file has no place beside standard output ("-.php" in
        // the working directory would surprise everyone).
        if (combined && settings.phmOutputName == QLatin1String("-")) {
            printWarning(QStringLiteral("phrasebake error: -phparray needs a PHM file name, not "
                                        "standard output\n"));
            return 1;
        }
        for (qsizetype i = 0, count = outputs.size(); i < count; ++i)
            outputs.append(phpArrayFileNameFor(outputs.at(i)));
    }
    for (const QString &output : outputs) {
        if (!inputBehindOutput(output, inputs).isEmpty()) {
            printWarning(QStringLiteral("phrasebake error: the PHM output '%1' is also given as a "
                                        "TS file\n")
                             .arg(output));
            return 1;
        }
    }

    if (settings.placeholderCheck != PlaceholderCheck::Off && !checkPlaceholders(inputs, settings))
        return 1;

    MessageCatalog combinedCatalog;
    for (const QString &fileName : inputs) {
        const bool ok = combined ? loadReleaseInput(combinedCatalog, fileName)
                                 : releaseTsFile(fileName, settings);
        if (!ok)
            return 1;
    }
    if (combined && !releaseCatalog(combinedCatalog, settings.phmOutputName, settings))
        return 1;
    return 0;
}
