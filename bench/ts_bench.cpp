// SPDX-License-Identifier: Apache-2.0
// Benchmarks of the TS reader and writer, run on demand on generated TS files:
//   make-ts big.ts --messages 100000     (the shared benchmark generator)
//   TS_BENCH_FILES=big.ts ts_bench       (several files separated by ':')
//   ts_bench --peak-memory big.ts        (peak memory of one read)
//   ts_bench --peak-memory-reference big.ts   (the same without the fast path)
// For each file: a bare QXmlStreamReader loop that only tokenizes the bytes
// (the floor of the reference reader), reading into a catalogue with
// readTsFile (fast path), with the reference reader alone, and with the fast
// path alone on bytes already in memory, and writing the catalogue back as
// TS 2.0 to a device that discards the bytes; all in bytes per second of
// the document. The write and the save (the write, then the guarded save of
// the bytes over a file that holds other bytes, synced) on 1, 2, 4, 8 and
// every core.
// Always, on generated documents: reading a TS element that carries 100k,
// 200k and 400k attributes with readTsFile; the time must grow linearly (a
// hostile file must not take hours).
#include "catalog/catalog_file_save.h"
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_fast_reader.h"
#include "formats/ts/ts_reader.h"
#include "formats/ts/ts_settings.h"
#include "formats/ts/ts_writer.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

QByteArray readWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(fileName));
        std::exit(1);
    }
    return file.readAll();
}

// Accepts and forgets every byte, so that only the writer is measured.
class DiscardDevice : public QIODevice {
public:
    DiscardDevice() { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        written += size;
        return size;
    }
};

void tokenizeFloor(benchmark::State &state, const QByteArray &document)
{
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(document);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&buffer);
        qint64 tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        if (xml.hasError())
            state.SkipWithError(qPrintable(xml.errorString()));
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

using Reader = bool (*)(MessageCatalog &, QIODevice &, CatalogIoOptions &);

void readTsWith(benchmark::State &state, const QByteArray &document, Reader reader)
{
    std::optional<MessageCatalog> catalog;
    for (auto _ : state) {
        state.PauseTiming();
        catalog.emplace();
        QBuffer buffer;
        buffer.setData(document);
        buffer.open(QIODevice::ReadOnly);
        CatalogIoOptions options;
        state.ResumeTiming();
        if (!reader(*catalog, buffer, options))
            state.SkipWithError(qPrintable(options.diagnosticText()));
        state.PauseTiming();
        catalog.reset();
        // Freed memory is merged now, untimed: a tool reads into a fresh heap.
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

void readTs(benchmark::State &state, const QByteArray &document)
{
    readTsWith(state, document, readTsFile);
}

void readTsReference(benchmark::State &state, const QByteArray &document)
{
    readTsWith(state, document, readTsFileReference);
}

// The fast path without the device: scanning, strings and messages.
void readTsFastInMemory(benchmark::State &state, const QByteArray &document)
{
    std::optional<MessageCatalog> catalog;
    for (auto _ : state) {
        state.PauseTiming();
        catalog.emplace();
        state.ResumeTiming();
        if (!readTsDocumentFast(*catalog, document))
            state.SkipWithError("the fast path gave up");
        state.PauseTiming();
        catalog.reset();
        // Freed memory is merged now, untimed: a tool reads into a fresh heap.
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

bool readCatalogue(benchmark::State &state, const QByteArray &document, MessageCatalog &catalog)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    CatalogIoOptions options;
    if (readTsFile(catalog, buffer, options))
        return true;
    state.SkipWithError(qPrintable(options.diagnosticText()));
    return false;
}

// Options that let the writer use the benchmark's number of threads.
CatalogIoOptions writeOptions(const benchmark::State &state)
{
    CatalogIoOptions options;
    TsSettings settings;
    settings.writeJobs = int(state.range(0));
    options.setFormatSettings(settings);
    return options;
}

void writeTs(benchmark::State &state, const QByteArray &document)
{
    MessageCatalog catalog;
    if (!readCatalogue(state, document, catalog))
        return;
    qint64 written = 0;
    for (auto _ : state) {
        DiscardDevice device;
        CatalogIoOptions options = writeOptions(state);
        writeTsFile(catalog, device, options, TsVersion::Ts20);
        written += device.written;
    }
    state.SetBytesProcessed(written);
    state.counters["output_vs_input"]
        = double(written) / double(state.iterations()) / double(document.size());
}

// As phrasegrab saves an updated file: the file on disk holds the document
// the catalogue was read from, the save writes it back with one message
// less (so that the bytes differ) through the guarded save, synced.
void saveTs(benchmark::State &state, const QByteArray &document)
{
    MessageCatalog catalog;
    if (!readCatalogue(state, document, catalog))
        return;
    QList<CatalogMessage> messages = catalog.messages();
    messages.removeLast();
    catalog.setMessages(messages);
    QTemporaryDir directory;
    const QString fileName = directory.filePath(QStringLiteral("de.ts"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()) {
            state.SkipWithError("cannot write the file to replace");
            return;
        }
        file.close();
        CatalogIoOptions options = writeOptions(state);
        state.ResumeTiming();
        if (!saveCatalogFile(
                catalog, fileName, options, QStringLiteral("ts"), SaveRequest(), nullptr))
            state.SkipWithError(qPrintable(options.diagnosticText()));
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

// A TS element with count attributes a0="v", a1="v", ... and nothing inside.
QByteArray manyAttributesDocument(qint64 count)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS";
    for (qint64 i = 0; i < count; ++i)
        document += " a" + QByteArray::number(i) + "=\"v\"";
    document += "></TS>\n";
    return document;
}

void readTsManyAttributes(benchmark::State &state)
{
    readTsWith(state, manyAttributesDocument(state.range(0)), readTsFile);
    state.SetComplexityN(state.range(0));
}

long peakRssKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reads one file from disk as the tools do and reports the growth of the
// peak resident set against the file's size.
int reportPeakMemory(const QString &fileName, Reader reader)
{
    const long before = peakRssKilobytes();
    MessageCatalog catalog;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(fileName));
        return 1;
    }
    CatalogIoOptions options;
    options.inputFileName = fileName;
    if (!reader(catalog, file, options)) {
        std::fprintf(stderr, "%s\n", qPrintable(options.diagnosticText()));
        return 1;
    }
    const long after = peakRssKilobytes();
    const double fileKilobytes = double(QFileInfo(fileName).size()) / 1024.0;
    std::printf("%s: %d messages, file %.0f KiB, peak RSS before %ld KiB, after %ld KiB, "
                "growth %.2fx the file size\n",
        qPrintable(fileName), catalog.messageCount(), fileKilobytes, before, after,
        double(after - before) / fileKilobytes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0)
        return reportPeakMemory(QString::fromLocal8Bit(argv[2]), readTsFile);
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory-reference") == 0)
        return reportPeakMemory(QString::fromLocal8Bit(argv[2]), readTsFileReference);

    const QStringList files = QString::fromLocal8Bit(qgetenv("TS_BENCH_FILES"))
                                  .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (files.isEmpty()) {
        std::fprintf(stderr,
            "Set TS_BENCH_FILES to one or more TS files separated by ':' to measure them "
            "too, or run ts_bench --peak-memory FILE.\n");
    }
    benchmark::RegisterBenchmark("ReadTsManyAttributes", readTsManyAttributes)
        ->Arg(100000)
        ->Arg(200000)
        ->Arg(400000)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
    for (const QString &file : files) {
        // Each registration keeps its own (shared) copy of the bytes.
        const QByteArray document = readWholeFile(file);
        const std::string name = QFileInfo(file).fileName().toStdString();
        benchmark::RegisterBenchmark(("TokenizeFloor/" + name).c_str(), tokenizeFloor, document)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ReadTs/" + name).c_str(), readTs, document)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ReadTsReference/" + name).c_str(), readTsReference, document)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("ReadTsFastInMemory/" + name).c_str(), readTsFastInMemory, document)
            ->Unit(benchmark::kMillisecond);
        using Measure = void (*)(benchmark::State &, const QByteArray &);
        const std::pair<const char *, Measure> measures[]
            = { { "WriteTs/", writeTs }, { "SaveTs/", saveTs } };
        for (const auto &[what, function] : measures) {
            benchmark::RegisterBenchmark((what + name).c_str(), function, document)
                ->ArgName("jobs")
                ->Arg(1)
                ->Arg(2)
                ->Arg(4)
                ->Arg(8)
                ->Arg(0)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
