// Saving the compiled PHP translation file to a named file.
#pragma once

#include <QString>

class MessageCatalog;
struct CatalogIoOptions;

// Writes the compiled PHP file (php_array_writer.h) through the guarded save
// of fileio/guarded_save.h: the file is replaced as a whole or not at all,
// and left alone when it already holds the same bytes. False after appending
// the guarded save's "Cannot create ..." or "Cannot write ..." diagnostic.
bool savePhpArrayFile(
    const MessageCatalog &catalog, const QString &fileName, CatalogIoOptions &options);
