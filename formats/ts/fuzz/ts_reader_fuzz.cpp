// Fuzz target of the TS reader: any bytes must end in either success or one
// diagnostic, without a crash, a hang or a sanitizer report.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_reader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    MessageCatalog catalog;
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("fuzz.ts");
    const bool ok = readTsFile(catalog, buffer, options);
    if (ok != options.diagnostics.isEmpty() || options.diagnostics.size() > 1)
        std::abort();
    return 0;
}
