// SPDX-License-Identifier: Apache-2.0
// Fuzz target of the TS reader and writer: any bytes must end in either
// success or exactly one diagnostic, without a crash, a hang or a sanitizer
// report; the reader with its fast path must give exactly what the reference
// reader gives (result, diagnostics, every field of the catalogue), in
// pieces what it gives in one, and the fast path must leave the catalogue
// alone when it gives up; whatever reads
// successfully must be written (as 2.0 and 1.1) into a document that reads
// again, and once the first write has settled what the format cannot keep,
// rewriting must keep every field of the catalogue, contexts included.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_fast_reader.h"
#include "formats/ts/ts_reader.h"
#include "formats/ts/ts_writer.h"
#include "tests/support/fuzz_reading.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool readBytes(const QByteArray &bytes, MessageCatalog &catalog)
{
    return readFuzzInput(readTsFile, bytes, QStringLiteral("fuzz.ts"), catalog);
}

// A catalogue that was read holds only what a TS file can hold, so the
// writer never refuses it.
QByteArray writeBytes(const MessageCatalog &catalog, TsVersion version)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CatalogIoOptions options;
    writeTsFile(catalog, buffer, options, version);
    if (buffer.data().isEmpty())
        std::abort();
    return buffer.data();
}

bool identicalMessages(const MessageCatalog &a, const MessageCatalog &b)
{
    if (a.messageCount() != b.messageCount())
        return false;
    for (int i = 0; i < a.messageCount(); ++i) {
        const CatalogMessage &x = a.messageAt(i);
        const CatalogMessage &y = b.messageAt(i);
        if (x.id() != y.id() || x.context() != y.context() || x.sourceText() != y.sourceText()
            || x.oldSourceText() != y.oldSourceText() || x.comment() != y.comment()
            || x.oldComment() != y.oldComment() || x.userData() != y.userData()
            || x.extras() != y.extras() || x.extraComment() != y.extraComment()
            || x.translatorComment() != y.translatorComment()
            || x.translations() != y.translations() || x.fileName() != y.fileName()
            || x.lineNumber() != y.lineNumber() || x.extraLocations() != y.extraLocations()
            || x.type() != y.type() || x.isUtf8() != y.isUtf8()
            || x.isAlsoNonUtf8() != y.isAlsoNonUtf8() || x.isPlural() != y.isPlural())
            return false;
    }
    return true;
}

bool identicalCatalogues(const MessageCatalog &a, const MessageCatalog &b)
{
    return identicalMessages(a, b) && a.codecName() == b.codecName()
        && a.locationStyle() == b.locationStyle() && a.targetLanguage() == b.targetLanguage()
        && a.sourceLanguage() == b.sourceLanguage() && a.extras() == b.extras();
}

// A catalogue that already holds something, as in a combined load.
MessageCatalog startingCatalogue()
{
    MessageCatalog catalog;
    catalog.append(CatalogMessage(QStringLiteral("Before"), QStringLiteral("text"), QString(),
        QString(), QStringLiteral("a.php"), 3, { QStringLiteral("Text") }));
    catalog.setExtras({ { QStringLiteral("kept"), QStringLiteral("yes") } });
    catalog.setLocationStyle(LocationStyle::Relative);
    return catalog;
}

void compareWithReference(const QByteArray &bytes)
{
    for (const bool empty : { true, false }) {
        const MessageCatalog start = empty ? MessageCatalog() : startingCatalogue();
        MessageCatalog probe = start;
        const bool fast = readTsDocumentFast(probe, bytes);
        if (!fast && !identicalCatalogues(probe, start))
            std::abort();
        // Read in pieces, every context start tag beginning one.
        MessageCatalog pieced = start;
        if (readTsDocumentFast(pieced, bytes, TsReadPieces { 1, 1 }) != fast
            || !identicalCatalogues(pieced, probe))
            std::abort();
        MessageCatalog withFastPath = start;
        MessageCatalog reference = start;
        QBuffer first;
        first.setData(bytes);
        first.open(QIODevice::ReadOnly);
        QBuffer second;
        second.setData(bytes);
        second.open(QIODevice::ReadOnly);
        CatalogIoOptions firstOptions;
        CatalogIoOptions secondOptions;
        firstOptions.inputFileName = secondOptions.inputFileName = QStringLiteral("fuzz.ts");
        const bool ok = readTsFile(withFastPath, first, firstOptions);
        if (ok != readTsFileReference(reference, second, secondOptions)
            || firstOptions.diagnostics != secondOptions.diagnostics
            || !identicalCatalogues(withFastPath, reference))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    compareWithReference(bytes);
    MessageCatalog catalog;
    if (!readBytes(bytes, catalog))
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
    if (!readBytes(writeBytes(second, TsVersion::Ts20), third)
        || !identicalCatalogues(second, third))
        std::abort();
    // From there version 1.1 settles in one write (a message written twice,
    // as UTF-8 and in the codec's form, reads back as two), then keeps every
    // field too.
    MessageCatalog settledLegacy;
    MessageCatalog legacyAgain;
    if (!readBytes(writeBytes(second, TsVersion::Ts11), settledLegacy)
        || !readBytes(writeBytes(settledLegacy, TsVersion::Ts11), legacyAgain)
        || !identicalCatalogues(settledLegacy, legacyAgain))
        std::abort();
    return 0;
}
