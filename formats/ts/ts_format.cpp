// SPDX-License-Identifier: Apache-2.0
// Registration of the three TS entries of the format registry: ts11 and ts20
// name a version explicitly, ts (the default for unknown extensions) writes
// the latest version.
#include "formats/ts/ts_format.h"

#include "catalog/format_registry.h"
#include "formats/ts/ts_reader.h"
#include "formats/ts/ts_writer.h"

namespace {

bool saveTs11(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    return writeTsFile(catalog, device, options, TsVersion::Ts11);
}

bool saveTs20(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    return writeTsFile(catalog, device, options, TsVersion::Ts20);
}

void addTsHandler(const char *extension, const char *description, CatalogSaver saver, int priority)
{
    FormatHandler handler;
    handler.extension = QLatin1String(extension);
    handler.description = QLatin1String(description);
    handler.loader = readTsFile;
    handler.saver = saver;
    handler.fileKind = FormatFileKind::TranslationSources;
    handler.priority = priority;
    addFormatHandler(handler);
}

} // namespace

void registerTsFormats()
{
    addTsHandler("ts11", "Qt translation sources (format 1.1)", saveTs11, -1);
    addTsHandler("ts20", "Qt translation sources (format 2.0)", saveTs20, -1);
    addTsHandler("ts", "Qt translation sources (latest format)", saveTs20, 0);
}
