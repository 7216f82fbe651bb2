// Helpers of the TS format tests: golden files, a line-by-line document
// comparison that names the first differing line, and in-memory read/write.
#pragma once

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_reader.h"
#include "formats/ts/ts_writer.h"
#include "tests/support/catalog_dump.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <ostream>
#include <string>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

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
};

inline ReadResult readDocument(const QByteArray &document, MessageCatalog *into = nullptr,
    const QString &fileName = QStringLiteral("de.ts"))
{
    MessageCatalog local;
    MessageCatalog &catalog = into ? *into : local;
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    CatalogIoOptions options;
    options.inputFileName = fileName;
    ReadResult result;
    result.ok = readTsFile(catalog, buffer, options);
    result.messages = dumpMessages(catalog);
    result.attributes = dumpAttributes(catalog);
    result.diagnostics = options.diagnosticText();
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
