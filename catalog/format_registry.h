// SPDX-License-Identifier: Apache-2.0
// The process-wide registry of file formats: each format is a record with a
// loader and/or saver function. Formats register themselves before main runs
// (see formats/format_registration.cpp); afterwards the registry is only read.
#pragma once

#include <QList>
#include <QString>

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

enum class FormatFileKind : int {
    SourceFiles = 0,
    TranslationSources = 1,
    CompiledTranslations = 2
};

// Reads the device into the catalogue; false after appending diagnostics.
using CatalogLoader
    = bool (*)(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);
// Writes the catalogue to the device; false after appending diagnostics.
using CatalogSaver
    = bool (*)(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);

struct FormatHandler {
    QString extension; // the format's name and the file extension that selects it
    QString description;
    CatalogLoader loader = nullptr;
    CatalogSaver saver = nullptr;
    FormatFileKind fileKind = FormatFileKind::TranslationSources;
    int priority = -1; // lower values come first among handlers of one kind
};

// Inserts a copy in front of the first handler of the same kind with a higher
// priority, or at the end.
void addFormatHandler(const FormatHandler &handler);
// The registered handlers, in registry order.
const QList<FormatHandler> &formatHandlers();
// For "auto", the first registered extension that ends the file name (case
// ignored) or "ts"; any other format name unchanged.
QString formatForFileName(const QString &fileName, const QString &format);
// The first handler whose extension equals the format exactly, or null.
const FormatHandler *findFormatHandler(const QString &format);
