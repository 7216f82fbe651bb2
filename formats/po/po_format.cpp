// SPDX-License-Identifier: Apache-2.0
// Registration of the PO reader and writer as the formats "po" and "pot":
// both read any PO file; "pot" writes a template.
#include "formats/po/po_format.h"

#include "catalog/format_registry.h"
#include "formats/po/po_reader.h"
#include "formats/po/po_writer.h"

namespace {

bool savePo(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    return writePoFile(catalog, device, options, PoFileKind::Translations);
}

bool savePot(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    return writePoFile(catalog, device, options, PoFileKind::Template);
}

void addPoHandler(const char *extension, const char *description, CatalogSaver saver)
{
    FormatHandler handler;
    handler.extension = QLatin1String(extension);
    handler.description = QLatin1String(description);
    handler.loader = readPoFile;
    handler.saver = saver;
    handler.fileKind = FormatFileKind::TranslationSources;
    handler.priority = 1;
    addFormatHandler(handler);
}

} // namespace

void registerPoFormats()
{
    addPoHandler("po", "GNU gettext translation catalogues", savePo);
    addPoHandler("pot", "GNU gettext translation templates", savePot);
}
