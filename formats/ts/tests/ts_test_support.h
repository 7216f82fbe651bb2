// SPDX-License-Identifier: Apache-2.0
// Helpers of the TS format tests: golden files, a line-by-line document
// comparison that names the first differing line, and in-memory read/write.
// Every read through readDocument also runs the reference reader on the same
// bytes and fails the test when the two paths disagree in anything visible,
// and reads the document in pieces (every context start tag beginning one),
// which must give what one piece gives.
#pragma once

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_fast_reader.h"
#include "formats/ts/ts_reader.h"
#include "formats/ts/ts_writer.h"
#include "tests/support/catalog_dump.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <ostream>
#include <string>

// Readable QString values in test failure messages.

namespace tstest {

// A UTF-16 literal as it is, with no byte-order-mark processing.
inline QString u16(const char16_t *text)
{
    return QString(
        reinterpret_cast<const QChar *>(text), qsizetype(std::char_traits<char16_t>::length(text)));
}

inline QByteArray readDataFile(const char *name)
{
    QFile file(QStringLiteral(TS_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("cannot open ") + name;
    return file.readAll();
}

// Empty when equal, else the first line that differs (1-based) with both texts.
inline std::string firstDifference(const QByteArray &expected, const QByteArray &actual)
{
    if (expected == actual)
        return {};
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    for (qsizetype i = 0; i < qMax(want.size(), got.size()); ++i) {
        const QByteArray a = i < want.size() ? want[i] : QByteArray("<missing>");
        const QByteArray b = i < got.size() ? got[i] : QByteArray("<missing>");
        if (a != b)
            return "line " + std::to_string(i + 1) + ": expected [" + a.toStdString() + "] got ["
                + b.toStdString() + "]";
    }
    return "documents differ";
}

struct ReadResult {
    bool ok = false;
    QString messages; // dumpMessages
    QString attributes; // dumpAttributes
    QString diagnostics; // diagnosticText
    bool fast = false; // the fast path accepted the document
};

// A short printable form of a document for failure messages.
inline std::string shownDocument(const QByteArray &document)
{
    std::string shown;
    for (const char c : document.left(400)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
    }
    return document.size() > 400 ? shown + "[...]" : shown;
}

// One read of the document into catalog with the given reader; returns what
// it printed on standard error.
inline QByteArray readWith(bool (*reader)(MessageCatalog &, QIODevice &, CatalogIoOptions &),
    const QByteArray &document, MessageCatalog &catalog, const QString &fileName,
    ReadResult &result)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    CatalogIoOptions options;
    options.inputFileName = fileName;
    StderrCapture capture;
    result.ok = reader(catalog, buffer, options);
    QByteArray printed = capture.finish();
    result.messages = dumpMessages(catalog);
    result.attributes = dumpAttributes(catalog);
    result.diagnostics = options.diagnosticText();
    return printed;
}

// Reads with readTsFile (fast path first) and, on a copy of the catalogue,
// with the reference reader alone; any difference in result, catalogue,
// diagnostics or standard error fails the calling test.
inline ReadResult readDocument(const QByteArray &document, MessageCatalog *into = nullptr,
    const QString &fileName = QStringLiteral("de.ts"))
{
    MessageCatalog local;
    MessageCatalog &catalog = into ? *into : local;
    bool fast = false;
    {
        MessageCatalog probe = catalog;
        StderrCapture quiet; // warnings of this probe are not part of the read
        fast = readTsDocumentFast(probe, document);
        MessageCatalog pieced = catalog;
        EXPECT_EQ(readTsDocumentFast(pieced, document, TsReadPieces { 1, 1 }), fast)
            << "read in pieces: " << shownDocument(document);
        EXPECT_EQ(dumpMessages(pieced) + dumpAttributes(pieced),
            dumpMessages(probe) + dumpAttributes(probe))
            << "read in pieces: " << shownDocument(document);
        quiet.finish();
        if (!fast) {
            EXPECT_EQ(dumpMessages(probe) + dumpAttributes(probe),
                dumpMessages(catalog) + dumpAttributes(catalog))
                << "the fast path changed the catalogue before giving up: "
                << shownDocument(document);
        }
    }
    MessageCatalog referenceCatalog = catalog;
    ReadResult reference;
    const QByteArray referencePrinted
        = readWith(readTsFileReference, document, referenceCatalog, fileName, reference);
    ReadResult result;
    const QByteArray printed = readWith(readTsFile, document, catalog, fileName, result);
    result.fast = fast;
    EXPECT_EQ(result.ok, reference.ok) << shownDocument(document);
    EXPECT_EQ(result.messages.toStdString(), reference.messages.toStdString())
        << shownDocument(document);
    EXPECT_EQ(result.attributes.toStdString(), reference.attributes.toStdString())
        << shownDocument(document);
    EXPECT_EQ(result.diagnostics.toStdString(), reference.diagnostics.toStdString())
        << shownDocument(document);
    EXPECT_EQ(printed.toStdString(), referencePrinted.toStdString()) << shownDocument(document);
    // Passed on once, for captures that the test itself holds.
    std::fwrite(printed.constData(), 1, size_t(printed.size()), stderr);
    std::fflush(stderr);
    return result;
}

inline QByteArray writeDocument(
    const MessageCatalog &catalog, CatalogIoOptions &options, TsVersion version, bool *ok = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool result = writeTsFile(catalog, buffer, options, version);
    if (ok)
        *ok = result;
    return buffer.data();
}

} // namespace tstest
