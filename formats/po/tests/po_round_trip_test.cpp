// SPDX-License-Identifier: Apache-2.0
// Round trips of generated catalogues: a PO file read and written again is
// the same file; a PO file holds everything a TS 2.0 file holds (the two
// read back as the same catalogue); and TS → PO → TS and PO → TS → PO give
// back the same bytes.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/po/po_reader.h"
#include "formats/po/po_writer.h"
#include "formats/po/tests/po_sample_catalogues.h"
#include "formats/ts/ts_reader.h"
#include "formats/ts/ts_writer.h"
#include "tests/support/catalog_dump.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

const QDir outputDir(QStringLiteral("/p/po"));

QByteArray writePo(const MessageCatalog &catalog, PoFileKind kind = PoFileKind::Translations)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CatalogIoOptions options;
    options.outputDir = outputDir;
    writePoFile(catalog, buffer, options, kind);
    return buffer.data();
}

QByteArray writeTs(const MessageCatalog &catalog)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CatalogIoOptions options;
    options.outputDir = outputDir;
    writeTsFile(catalog, buffer, options, TsVersion::Ts20);
    return buffer.data();
}

MessageCatalog read(
    bool (*reader)(MessageCatalog &, QIODevice &, CatalogIoOptions &), const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    MessageCatalog catalog;
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("t");
    EXPECT_TRUE(reader(catalog, buffer, options)) << options.diagnosticText().toStdString() << "\n"
                                                  << bytes.toStdString();
    return catalog;
}

QString dump(const MessageCatalog &catalog)
{
    return dumpAttributes(catalog) + QLatin1Char('\n') + dumpMessages(catalog);
}

TEST(PoRoundTrip, WrittenFileReadsBackToTheSameFile)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const QByteArray written = writePo(generatedCatalogue(seed));
        EXPECT_EQ(writePo(read(readPoFile, written)).toStdString(), written.toStdString())
            << "seed " << seed;
        const QByteArray templateFile = writePo(generatedCatalogue(seed), PoFileKind::Template);
        EXPECT_EQ(writePo(read(readPoFile, templateFile), PoFileKind::Template).toStdString(),
            templateFile.toStdString())
            << "seed " << seed;
    }
}

// A location that names a directory above the written file, the root say,
// must not gain or lose a trailing slash on its way back (found by fuzzing).
TEST(PoRoundTrip, LocationNamingADirectoryReadsBackAsWritten)
{
    for (const char *name : { "/", "/p/", "/p" }) {
        MessageCatalog catalog;
        catalog.append(CatalogMessage(QStringLiteral("C"), QStringLiteral("Text"), QString(),
            QString(), QString::fromLatin1(name), 3, QStringList()));
        const QByteArray po = writePo(catalog);
        EXPECT_EQ(writePo(read(readPoFile, po)).toStdString(), po.toStdString()) << name;
        const QByteArray ts = writeTs(catalog);
        EXPECT_EQ(writeTs(read(readTsFile, ts)).toStdString(), ts.toStdString()) << name;
    }
}

TEST(PoRoundTrip, PoFileHoldsWhatTsFileHolds)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const MessageCatalog catalog = generatedCatalogue(seed);
        const MessageCatalog fromTs = read(readTsFile, writeTs(catalog));
        const MessageCatalog fromPo = read(readPoFile, writePo(catalog));
        EXPECT_EQ(dump(fromPo).toStdString(), dump(fromTs).toStdString()) << "seed " << seed;
    }
}

TEST(PoRoundTrip, ConversionsGiveBackTheSameBytes)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const QByteArray ts = writeTs(generatedCatalogue(seed));
        const QByteArray po = writePo(read(readTsFile, ts));
        EXPECT_EQ(writeTs(read(readPoFile, po)).toStdString(), ts.toStdString())
            << "TS -> PO -> TS, seed " << seed;
        const QByteArray poFirst = writePo(generatedCatalogue(seed));
        const QByteArray tsBetween = writeTs(read(readPoFile, poFirst));
        EXPECT_EQ(writePo(read(readTsFile, tsBetween)).toStdString(), poFirst.toStdString())
            << "PO -> TS -> PO, seed " << seed;
    }
}

} // namespace
