// The one place that puts a compiled PHP file on disk.
#include "formats/phm/php_array_save.h"

#include "catalog/catalog_io_options.h"
#include "fileio/guarded_save.h"
#include "formats/phm/php_array_writer.h"

#include <QBuffer>

bool savePhpArrayFile(
    const MessageCatalog &catalog, const QString &fileName, CatalogIoOptions &options)
{
    // The file is code that PHP runs, so a cut file would not compile and
    // take the application's translations with it: it goes through the
    // guarded save, never in place by hand.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writePhpArrayFile(catalog, buffer, options); // a buffer takes every write
    buffer.close();
    QString diagnostic;
    if (saveFileContents(fileName, bytes, SaveRequest(), &diagnostic) == SaveOutcome::Failed) {
        options.addDiagnostic(diagnostic);
        return false;
    }
    return true;
}
