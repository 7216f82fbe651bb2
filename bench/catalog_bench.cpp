// SPDX-License-Identifier: Apache-2.0
// Speed and memory of the catalogue at 25k to 200k messages: addOrMerge of
// distinct messages, lookups by identity and by location, and 50,000
// insertByLocation calls spread over 2,000 files. Run on demand:
//   build/<dir>/bench/catalog_bench --benchmark_counters_tabular=true
// "per_op" is the time of one call; it should stay flat as the catalogue
// grows. "bytes_per_msg" is the heap the catalogue holds per message (its
// strings included), "list_bytes_per_msg" what a plain list of the same
// messages needs, and "with_list_bytes_per_msg" the catalogue after middle
// insertions once messages() has built its ordered list.
#include "catalog/message_catalog.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Real catalogues grow by files rather than by longer files: about 25
// messages per file, 20 per context.
constexpr int messagesPerFile = 25;

QString fresh(const QString &text)
{
    return QString(text.constData(), text.size()); // a deep copy
}

CatalogMessage makeMessage(int i)
{
    const int file = i / messagesPerFile;
    return CatalogMessage(QStringLiteral("Module%1Controller").arg(i / 20),
        QStringLiteral("Message text number %1 shown to the user").arg(i),
        i % 7 == 0 ? QStringLiteral("button label") : QString(), QString(),
        QStringLiteral("src/module%1/view%2.php").arg(file / 40).arg(file),
        10 + 3 * (i % messagesPerFile), QStringList());
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks plus mapped large ones
}

void perOperation(benchmark::State &state, double operations)
{
    state.counters["per_op"] = benchmark::Counter(
        operations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

MessageCatalog appendedCatalog(int count)
{
    MessageCatalog catalog;
    for (int i = 0; i < count; ++i)
        catalog.append(makeMessage(i));
    return catalog;
}

// Calls body(batch) for fresh messages, a thousand at a time, with only
// body timed: the PHP extractor hands over each message right after making
// it, so the messages come in hot from the cache.
template <typename Body> void forFreshBatches(benchmark::State &state, int count, Body body)
{
    constexpr int batchSize = 1000;
    std::vector<CatalogMessage> batch;
    batch.reserve(batchSize);
    for (int start = 0; start < count; start += batchSize) {
        batch.clear();
        for (int i = start; i < std::min(count, start + batchSize); ++i)
            batch.push_back(makeMessage(i));
        state.ResumeTiming();
        body(batch);
        state.PauseTiming();
    }
}

void BM_AddOrMergeDistinct(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = std::make_unique<MessageCatalog>();
        forFreshBatches(state, count, [&](const std::vector<CatalogMessage> &batch) {
            for (const CatalogMessage &message : batch)
                catalog->addOrMerge(message);
        });
        benchmark::DoNotOptimize(catalog->messageCount());
        catalog.reset(); // freeing is not part of the operation
        state.ResumeTiming();
    }
    perOperation(state, count);

    // Memory, with messages made inside the measurement so that their
    // strings count too.
    const size_t before = heapInUse();
    {
        MessageCatalog catalog;
        for (int i = 0; i < count; ++i)
            catalog.addOrMerge(makeMessage(i));
        state.counters["bytes_per_msg"] = double(heapInUse() - before) / count;
    }
    const size_t listBefore = heapInUse();
    {
        QList<CatalogMessage> list;
        for (int i = 0; i < count; ++i)
            list.append(makeMessage(i));
        state.counters["list_bytes_per_msg"] = double(heapInUse() - listBefore) / count;
    }
}

// For comparison: what appending to a plain list and one hash table costs at
// the same sizes, so the growth that comes from the memory hierarchy alone
// can be told apart.
void BM_PlainListAndHashReference(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<QList<CatalogMessage>>();
        auto hash = std::make_unique<QHash<size_t, int>>();
        forFreshBatches(state, count, [&](const std::vector<CatalogMessage> &batch) {
            for (const CatalogMessage &message : batch) {
                hash->insert(
                    qHashMulti(0, message.context(), message.sourceText()), int(list->size()));
                list->append(message);
            }
        });
        benchmark::DoNotOptimize(list->size());
        list.reset();
        hash.reset();
        state.ResumeTiming();
    }
    perOperation(state, count);
}

void BM_FindByIdentity(benchmark::State &state)
{
    const int count = int(state.range(0));
    const MessageCatalog catalog = appendedCatalog(count);
    std::mt19937 random(1);
    struct Probe {
        QString context, source, comment;
    };
    std::vector<Probe> probes;
    for (int i = 0; i < 4096; ++i) {
        // Every fourth probe misses.
        const CatalogMessage m = makeMessage(int(random() % unsigned(count)));
        probes.push_back(
            { fresh(m.context()), fresh(m.sourceText()) + (i % 4 ? "" : "?"), fresh(m.comment()) });
    }
    catalog.contains(QString(), QString(), QString()); // builds the index
    for (auto _ : state) {
        int found = 0;
        for (const Probe &probe : probes)
            found += catalog.contains(probe.context, probe.source, probe.comment);
        benchmark::DoNotOptimize(found);
    }
    perOperation(state, double(probes.size()));
}

void BM_FindByLocations(benchmark::State &state)
{
    const int count = int(state.range(0));
    const size_t empty = heapInUse();
    const MessageCatalog catalog = appendedCatalog(count);
    const size_t filled = heapInUse();
    catalog.contains(QString(), QString(), QString());
    std::mt19937 random(2);
    struct Probe {
        QString context, comment;
        SourceLocationList locations;
    };
    std::vector<Probe> probes;
    for (int i = 0; i < 4096; ++i) {
        const CatalogMessage m = makeMessage(int(random() % unsigned(count)));
        probes.push_back({ fresh(m.context()), fresh(m.comment()),
            { { fresh(m.fileName()), m.lineNumber() + (i % 4 ? 0 : 1) } } });
    }
    catalog.findByLocations(QString(), QString(), { { QString(), 0 } }); // builds the index
    // Memory of the appended messages, and of both lookup indexes on top.
    state.counters["bytes_per_msg"] = double(filled - empty) / count;
    state.counters["index_bytes_per_msg"] = double(heapInUse() - filled) / count;
    for (auto _ : state) {
        int found = 0;
        for (const Probe &probe : probes) {
            bool hit = false;
            catalog.findByLocations(probe.context, probe.comment, probe.locations, &hit);
            found += hit;
        }
        benchmark::DoNotOptimize(found);
    }
    perOperation(state, double(probes.size()));
}

void BM_InsertByLocation(benchmark::State &state)
{
    constexpr int insertions = 50000;
    constexpr int files = 2000;
    const int count = int(state.range(0));
    const int fileCount = count / messagesPerFile;
    std::mt19937 random(3);
    std::vector<CatalogMessage> input;
    input.reserve(insertions);
    for (int i = 0; i < insertions; ++i) {
        // 2,000 files spread over the whole catalogue.
        const int file = int(static_cast<long long>(random() % files) * fileCount / files);
        CatalogMessage m = makeMessage(file * messagesPerFile);
        m.setSourceText(QStringLiteral("Inserted text %1").arg(i));
        m.setLineNumber(int(random() % 100));
        input.push_back(m);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = std::make_unique<MessageCatalog>(appendedCatalog(count));
        // The first insertion in the middle builds the per-file lists and
        // the order tree in O(n) (see BM_FirstMiddleInsertion).
        catalog->insertByLocation(input.front());
        state.ResumeTiming();
        for (const CatalogMessage &message : input)
            catalog->insertByLocation(message);
        benchmark::DoNotOptimize(catalog->messageCount());
        state.PauseTiming();
        catalog.reset();
        state.ResumeTiming();
    }
    perOperation(state, insertions);

    // Memory once the order structure exists, and with messages() built
    // on top (the writers' view, kept until the next change).
    const size_t before = heapInUse();
    {
        MessageCatalog catalog;
        for (int i = 0; i < count; ++i)
            catalog.append(makeMessage(i));
        for (const CatalogMessage &message : input)
            catalog.insertByLocation(message);
        const double total = count + insertions;
        state.counters["bytes_per_msg"] = double(heapInUse() - before) / total;
        benchmark::DoNotOptimize(catalog.messages().size());
        state.counters["with_list_bytes_per_msg"] = double(heapInUse() - before) / total;
    }
}

// The one-time cost that the first insertByLocation into an appended
// catalogue pays: per-file lists and the order tree, O(n).
void BM_FirstMiddleInsertion(benchmark::State &state)
{
    const int count = int(state.range(0));
    CatalogMessage middle = makeMessage(count / 2);
    middle.setSourceText(QStringLiteral("Inserted"));
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = std::make_unique<MessageCatalog>(appendedCatalog(count));
        state.ResumeTiming();
        catalog->insertByLocation(middle);
        state.PauseTiming();
        catalog.reset();
        state.ResumeTiming();
    }
    state.counters["per_msg"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_AddOrMergeDistinct)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListAndHashReference)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByIdentity)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000);
BENCHMARK(BM_FindByLocations)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000);
BENCHMARK(BM_InsertByLocation)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FirstMiddleInsertion)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// glibc raises its mmap threshold after large blocks are freed, so that
// small sizes would reuse the previous iteration's pages while large sizes
// fault in fresh ones. A fixed threshold treats every size alike: large
// blocks always come fresh from the system, as in a single run of a tool.
int main(int argc, char **argv)
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
