// Fuzz target for the PHP loader: any byte sequence must load without a
// crash, a hang or an out-of-bounds read, and give only well-formed messages.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/php/php_extractor.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;

    MessageCatalog catalog;
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("fuzz.php");
    if (!loadPhpFile(catalog, buffer, options))
        std::abort();

    // Every extracted message has a source text and a location in the file.
    for (const CatalogMessage &message : catalog.messages()) {
        if (message.sourceText().isEmpty() || message.fileName() != options.inputFileName
            || message.lineNumber() < 1)
            std::abort();
    }
    if (catalog.codecName() != "UTF-8")
        std::abort();
    return 0;
}
