// SPDX-License-Identifier: Apache-2.0
// The conversion of one file.
#include "convert-tool/convert_flow.h"

#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "convert-tool/convert_options.h"

#include "phrase_version.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Turns the command line into settings and, when they ask for a run, carries one file through a
// single MessageCatalog: load, adjust, save. runConvert is the entry; it answers help, version and
// usage errors itself and leaves the rest to convertFile, whose result becomes the exit status.
// The catalog is adjusted only between load and save, and a failed load returns before the output
// name is used.
bool convertFile(const ConvertSettings &settings)
{
    MessageCatalog catalog;
    CatalogIoOptions readOptions;
    if (!catalog.load(settings.inputFileName, readOptions, settings.inputFormat)) {
        printWarning(QStringLiteral("phraseconvert error: %1\n").arg(readOptions.diagnosticText()));
        return false;
    }
    // A load can succeed and still leave diagnostics; they are printed without the error prefix
    // and the conversion goes on.
    if (!readOptions.diagnostics.isEmpty())
        printWarning(readOptions.diagnosticText());

    // Names are written relative to the output file, which may live in
    // another folder than the input.
    if (settings.inputFileName != QLatin1String("-") && !settings.inputFileName.isEmpty())
        catalog.absolutizeLocations(
            QDir(QFileInfo(settings.inputFileName).absolutePath()), DotSegments::Folded);
    if (!settings.targetLanguage.isEmpty())
        catalog.setTargetLanguage(settings.targetLanguage);
    if (!settings.sourceLanguage.isEmpty())
        catalog.setSourceLanguage(settings.sourceLanguage);
    if (settings.dropObsolete)
        catalog.dropObsolete();

    // Separate options keep the reader's diagnostics, already printed, out of the writer's text.
    CatalogIoOptions writeOptions;
    if (!catalog.save(settings.outputFileName, writeOptions, settings.outputFormat)) {
        printWarning(QStringLiteral("phraseconvert error: cannot save '%1': %2\n")
                         .arg(settings.outputFileName, writeOptions.diagnosticText()));
        return false;
    }
    if (!writeOptions.diagnostics.isEmpty())
        printWarning(writeOptions.diagnosticText());
    return true;
}

} // namespace

int runConvert(const QStringList &arguments)
{
    ConvertSettings settings;
    // The settings may be half filled when the reading ended early, so they are used only after
    // Run.
    switch (parseConvertArguments(arguments, &settings)) {
    case ConvertCommand::ShowHelp:
        printWarning(convertUsageText());
        return 0;
    case ConvertCommand::ShowVersion:
        printToolVersion("phraseconvert");
        return 0;
    case ConvertCommand::UsageError:
        printWarning(convertUsageText());
        return 1;
    case ConvertCommand::Run:
        break;
    }
    return convertFile(settings) ? 0 : 1;
}
