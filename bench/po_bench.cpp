// SPDX-License-Identifier: Apache-2.0
// Benchmarks of the PO reader and writer beside the TS 2.0 reader and writer
// on the same catalogues, run on demand:
//   make-ts big.ts --messages 100000     (the shared benchmark generator)
//   PO_BENCH_FILES=big.ts po_bench       (several files separated by ':')
// Each TS file is read once; its catalogue is written as TS 2.0 and as PO,
// and the four benchmarks read and write those bytes in memory (writing to a
// device that discards them). The goal: reading and writing the PO file
// takes at most 1.5 times what the TS 2.0 file takes.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/po/po_reader.h"
#include "formats/po/po_writer.h"
#include "formats/ts/ts_reader.h"
#include "formats/ts/ts_writer.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

// Accepts and forgets every byte, so that only the writer is measured.
class DiscardDevice : public QIODevice {
public:
    DiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return size; }
};

using Reader = bool (*)(MessageCatalog &, QIODevice &, CatalogIoOptions &);

bool readInto(Reader reader, const QByteArray &bytes, MessageCatalog &catalog)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("bench");
    return reader(catalog, buffer, options);
}

void writeTs(const MessageCatalog &catalog, QIODevice &device)
{
    CatalogIoOptions options;
    writeTsFile(catalog, device, options, TsVersion::Ts20);
}

void writePo(const MessageCatalog &catalog, QIODevice &device)
{
    CatalogIoOptions options;
    writePoFile(catalog, device, options, PoFileKind::Translations);
}

struct Sample {
    MessageCatalog catalog;
    QByteArray ts;
    QByteArray po;
};

Sample loadSample(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(fileName));
        std::exit(1);
    }
    Sample sample;
    if (!readInto(readTsFile, file.readAll(), sample.catalog)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(fileName));
        std::exit(1);
    }
    for (QByteArray *bytes : { &sample.ts, &sample.po }) {
        QBuffer buffer(bytes);
        buffer.open(QIODevice::WriteOnly);
        if (bytes == &sample.ts)
            writeTs(sample.catalog, buffer);
        else
            writePo(sample.catalog, buffer);
    }
    return sample;
}

void read(benchmark::State &state, const QByteArray *bytes, Reader reader)
{
    for (auto _ : state) {
        MessageCatalog catalog;
        if (!readInto(reader, *bytes, catalog))
            state.SkipWithError("the file does not read");
        benchmark::DoNotOptimize(catalog.messageCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes->size());
}

void write(benchmark::State &state, const Sample *sample,
    void (*writer)(const MessageCatalog &, QIODevice &), qsizetype size)
{
    for (auto _ : state) {
        DiscardDevice device;
        writer(sample->catalog, device);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const QByteArray files = qgetenv("PO_BENCH_FILES");
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: PO_BENCH_FILES=a.ts[:b.ts...] po_bench [benchmark flags]\n");
        return 1;
    }
    // Kept alive for the whole run: the benchmarks point into them.
    static std::vector<Sample> samples;
    const QList<QByteArray> names = files.split(':');
    samples.reserve(size_t(names.size()));
    for (const QByteArray &name : names) {
        samples.push_back(loadSample(QString::fromLocal8Bit(name)));
        const Sample *sample = &samples.back();
        const std::string base = QFileInfo(QString::fromLocal8Bit(name)).fileName().toStdString();
        benchmark::RegisterBenchmark((base + "/read ts20").c_str(), read, &sample->ts, readTsFile)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((base + "/read po").c_str(), read, &sample->po, readPoFile)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (base + "/write ts20").c_str(), write, sample, writeTs, sample->ts.size())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (base + "/write po").c_str(), write, sample, writePo, sample->po.size())
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
