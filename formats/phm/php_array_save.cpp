// The one place that puts a compiled PHP file on disk.
#include "formats/phm/php_array_save.h"

#include "catalog/catalog_io_options.h"
#include "formats/phm/php_array_writer.h"

#include <QSaveFile>

bool savePhpArrayFile(
    const MessageCatalog &catalog, const QString &fileName, CatalogIoOptions &options)
{
    // The file is code that PHP runs, so it is never written in place: a cut
    // short file would fail to compile and take the application's
    // translations with it. QSaveFile writes beside it, syncs and renames.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        options.addDiagnostic(
            QStringLiteral("Cannot create %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    if (!writePhpArrayFile(catalog, file, options) || file.error() != QFileDevice::NoError
        || !file.commit()) {
        options.addDiagnostic(
            QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}
