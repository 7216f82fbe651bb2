// SPDX-License-Identifier: Apache-2.0
// Fuzz target of the PO reader and writer: any bytes must end in either
// success or exactly one diagnostic, without a crash, a hang or a sanitizer
// report; whatever reads successfully must be written into a file that reads
// again, and that file, read and written once more, must come out byte for
// byte the same (the first write settles what the format normalises: plural
// forms fitted, empty obsolete entries dropped, the header's own fields).
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/po/po_reader.h"
#include "formats/po/po_writer.h"
#include "tests/support/fuzz_reading.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool readBytes(const QByteArray &bytes, MessageCatalog &catalog)
{
    return readFuzzInput(readPoFile, bytes, QStringLiteral("fuzz.po"), catalog);
}

// Texts that were read are valid UTF-16, so the writer never refuses them;
// it may only report plural forms it cut.
QByteArray writeBytes(const MessageCatalog &catalog)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CatalogIoOptions options;
    writePoFile(catalog, buffer, options, PoFileKind::Translations);
    if (buffer.data().isEmpty())
        std::abort();
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    MessageCatalog first;
    if (!readBytes(input, first))
        return 0;
    const QByteArray written = writeBytes(first);
    MessageCatalog second;
    if (!readBytes(written, second))
        std::abort();
    const QByteArray rewritten = writeBytes(second);
    MessageCatalog third;
    if (!readBytes(rewritten, third) || writeBytes(third) != rewritten)
        std::abort();
    return 0;
}
