// SPDX-License-Identifier: Apache-2.0
// Growth of the update's work within one large source file, where adding a
// location or placing a new message next to its neighbours once cost time in
// proportion to what the file already held. Run on demand:
//   build/<dir>/bench/update_growth_bench --benchmark_counters_tabular=true
// Each family runs at n and 2n; "per_item" should stay flat, so the time of
// 2n is about twice that of n (the goal is at most 2.2 times).
//   IdenticalCalls/n: one PHP file with n identical tr("OK") calls, one per
//     line, read through the "php" loader (one message with n locations).
//   HalfNew/n: a merge of n messages extracted from one file into an
//     existing catalogue that holds every second of them, translated, so
//     that n/2 new messages are placed by line between the existing ones.
//   RunIdenticalCalls/n and RunHalfNew/n: the same as whole phrasegrab runs
//     on files (scan, extraction, reading and writing the TS file).
//   NumberHeuristic/n: the number heuristic over n messages, half of them
//     finished ("Page 2 of 7", each at a few locations) and half untranslated
//     with other numbers, every one of which it renumbers.
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"
#include "update-tool/merge_extracted.h"
#include "update-tool/merge_heuristics.h"
#include "update-tool/update_tool.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void perItem(benchmark::State &state, double items)
{
    state.counters["per_item"] = benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

QByteArray identicalCalls(int count)
{
    QByteArray text = "<?php\n";
    text.reserve(count * 16 + 8);
    for (int i = 0; i < count; ++i)
        text += "echo tr(\"OK\");\n";
    return text;
}

void IdenticalCalls(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QByteArray text = identicalCalls(count);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        MessageCatalog catalog;
        CatalogIoOptions options;
        options.inputFileName = QStringLiteral("/src/ok.php");
        const FormatHandler *handler = findFormatHandler(QStringLiteral("php"));
        const bool ok = handler && handler->loader(catalog, buffer, options);
        if (!ok || catalog.messageCount() != 1
            || catalog.messageAt(0).extraLocations().size() != count - 1)
            state.SkipWithError("unexpected extraction");
        benchmark::DoNotOptimize(catalog);
    }
    perItem(state, count);
}

CatalogMessage lineMessage(int line)
{
    return CatalogMessage(QStringLiteral("Page"), QStringLiteral("Message on line %1").arg(line),
        QString(), QString(), QStringLiteral("/src/page.php"), line, QStringList());
}

void HalfNew(benchmark::State &state)
{
    const int count = int(state.range(0));
    MessageCatalog existing;
    MessageCatalog extracted;
    existing.setLocationStyle(LocationStyle::Relative);
    for (int line = 1; line <= count; ++line) {
        CatalogMessage message = lineMessage(line);
        extracted.append(message);
        if (line % 2 == 0) {
            message.setTranslation(QStringLiteral("Nachricht in Zeile %1").arg(line));
            message.setType(MessageState::Finished);
            existing.append(message);
        }
    }
    for (auto _ : state) {
        QString report;
        // Copies, so that every run starts without indexes, as a tool run does;
        // the copies are the point, so clang-tidy's advice to drop them is off.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const MessageCatalog existingCopy = existing;
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const MessageCatalog extractedCopy = extracted;
        const MessageCatalog merged
            = mergeExtracted(existingCopy, extractedCopy, defaultUpdateFlags(), report);
        if (merged.messageCount() != count || merged.messageAt(count - 1).lineNumber() != count)
            state.SkipWithError("unexpected merge");
        benchmark::DoNotOptimize(merged);
    }
    perItem(state, count);
}

void NumberHeuristic(benchmark::State &state)
{
    const int count = int(state.range(0));
    MessageCatalog catalog;
    for (int i = 0; i < count / 2; ++i) {
        const QString context = QStringLiteral("Pager%1").arg(i);
        CatalogMessage finished(context, QStringLiteral("Page 2 of 7"), QString(), QString(),
            QStringLiteral("/src/pager.php"), i * 4 + 1, QStringList());
        for (int line = 2; line <= 4; ++line)
            finished.addLocation(QStringLiteral("/src/list.php"), i * 4 + line);
        finished.setTranslation(QStringLiteral("Seite 2 von 7"));
        finished.setType(MessageState::Finished);
        catalog.append(finished);
        CatalogMessage open(context, QStringLiteral("Page 3 of 9"), QString(), QString(),
            QStringLiteral("/src/pager.php"), i * 4 + 2, QStringList());
        catalog.append(open);
    }
    for (auto _ : state) {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        MessageCatalog copy = catalog;
        if (numberHeuristic(copy) != count / 2)
            state.SkipWithError("unexpected heuristic result");
        benchmark::DoNotOptimize(copy);
    }
    perItem(state, count);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// phrasegrab -silent src -ts de.ts, with de.ts restored before every run.
void runOnFiles(benchmark::State &state, const QByteArray &php, const MessageCatalog &existing)
{
    QTemporaryDir directory;
    const QString source = directory.filePath(QStringLiteral("src"));
    QDir().mkpath(source);
    writeFile(source + QStringLiteral("/page.php"), php);
    const QString tsFile = directory.filePath(QStringLiteral("de.ts"));
    QByteArray tsBytes;
    if (existing.messageCount() != 0) {
        CatalogIoOptions options;
        if (!existing.save(tsFile, options, QStringLiteral("auto"))) {
            state.SkipWithError("cannot write the TS file");
            return;
        }
        QFile file(tsFile);
        file.open(QIODevice::ReadOnly);
        tsBytes = file.readAll();
    }
    const QStringList arguments
        = { QStringLiteral("-silent"), source, QStringLiteral("-ts"), tsFile };
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(tsFile);
        if (!tsBytes.isEmpty())
            writeFile(tsFile, tsBytes);
        state.ResumeTiming();
        if (runUpdateTool(arguments) != 0)
            state.SkipWithError("phrasegrab failed");
    }
}

void RunIdenticalCalls(benchmark::State &state)
{
    runOnFiles(state, identicalCalls(int(state.range(0))), MessageCatalog());
    perItem(state, double(state.range(0)));
}

void RunHalfNew(benchmark::State &state)
{
    const int count = int(state.range(0));
    QByteArray php = "<?php\n";
    MessageCatalog existing;
    existing.setTargetLanguage(QStringLiteral("de"));
    existing.setLocationStyle(LocationStyle::Relative);
    for (int line = 2; line <= count + 1; ++line) {
        php += "echo tr(\"Message on line " + QByteArray::number(line) + "\");\n";
        if (line % 2 == 0) {
            CatalogMessage message = lineMessage(line);
            message.setFileName(QStringLiteral("src/page.php"));
            message.setTranslation(QStringLiteral("Nachricht in Zeile %1").arg(line));
            message.setType(MessageState::Finished);
            existing.append(message);
        }
    }
    runOnFiles(state, php, existing);
    perItem(state, count);
}

} // namespace

BENCHMARK(RunIdenticalCalls)->Arg(80000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(RunHalfNew)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(IdenticalCalls)->Arg(80000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(HalfNew)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberHeuristic)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
