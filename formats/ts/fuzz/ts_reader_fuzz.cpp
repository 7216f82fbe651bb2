// Fuzz target of the TS reader and writer: any bytes must end in either
// success or exactly one diagnostic, without a crash, a hang or a sanitizer
// report; whatever reads successfully must be written (as 2.0 and 1.1) into a
// document that reads again, and rewriting a 2.0 document must keep its
// messages.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_reader.h"
#include "formats/ts/ts_writer.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool readBytes(const QByteArray &bytes, MessageCatalog &catalog)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("fuzz.ts");
    const bool ok = readTsFile(catalog, buffer, options);
    if (ok != options.diagnostics.isEmpty() || options.diagnostics.size() > 1)
        std::abort();
    return ok;
}

QByteArray writeBytes(const MessageCatalog &catalog, TsVersion version)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CatalogIoOptions options;
    writeTsFile(catalog, buffer, options, version);
    return buffer.data();
}

bool sameMessages(const MessageCatalog &a, const MessageCatalog &b)
{
    if (a.messageCount() != b.messageCount())
        return false;
    for (int i = 0; i < a.messageCount(); ++i) {
        const CatalogMessage &x = a.messageAt(i);
        const CatalogMessage &y = b.messageAt(i);
        if (x.context() != y.context() || x.sourceText() != y.sourceText()
            || x.comment() != y.comment() || x.translations() != y.translations()
            || x.allLocations() != y.allLocations() || x.type() != y.type()
            || x.extras() != y.extras() || x.userData() != y.userData() || x.id() != y.id())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MessageCatalog catalog;
    if (!readBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), catalog))
        return 0;
    MessageCatalog legacy;
    if (!readBytes(writeBytes(catalog, TsVersion::Ts11), legacy))
        std::abort();
    // The first writes settle what the format cannot keep (surplus plural
    // forms, lone surrogates, obsolete messages without translation, file
    // names with backslashes, which become slashes and are then cleaned).
    MessageCatalog first;
    if (!readBytes(writeBytes(catalog, TsVersion::Ts20), first))
        std::abort();
    MessageCatalog second;
    if (!readBytes(writeBytes(first, TsVersion::Ts20), second))
        std::abort();
    MessageCatalog third;
    if (!readBytes(writeBytes(second, TsVersion::Ts20), third) || !sameMessages(second, third))
        std::abort();
    return 0;
}
