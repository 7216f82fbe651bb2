// Saving the compiled PHP translation file to a named file.
#pragma once

#include <QString>

class MessageCatalog;
struct CatalogIoOptions;

// Writes the compiled PHP file (php_array_writer.h) through a temporary file
// beside fileName that replaces it only when everything was written, so an
// earlier file stays whole when the save fails. False after appending
// "Cannot create <file>: <reason>" or "Cannot write <file>: <reason>".
bool savePhpArrayFile(
    const MessageCatalog &catalog, const QString &fileName, CatalogIoOptions &options);
