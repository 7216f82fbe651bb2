// Extraction of the messages of all source pairs into one catalogue.
#include "update-tool/extract_sources.h"

#include "catalog/warning_channel.h"
#include "formats/php/php_settings.h"

bool extractSources(
    const QList<SourcePair> &pairs, MessageCatalog &extracted, CatalogIoOptions &options)
{
    bool complete = true;
    const QString format = QStringLiteral("php");
    for (const SourcePair &pair : pairs) {
        options.setFormatSettings(PhpSettings());
        if (!pair.phpFile.isEmpty())
            complete &= extracted.load(pair.phpFile, options, format);
        if (!pair.templateFile.isEmpty())
            complete &= extracted.load(pair.templateFile, options, format);
    }
    const QString diagnostics = options.diagnosticText();
    if (!diagnostics.isEmpty())
        printWarning(diagnostics);
    return complete;
}
