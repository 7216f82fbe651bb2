// SPDX-License-Identifier: Apache-2.0
// Speed of the PHP loader on a corpus of real PHP applications, next to the
// floor of only reading and UTF-8-decoding the same files.
//
// Build the corpus outside the repository, for example
//     make-corpus /tmp/php-corpus
// and run
//     PHP_BENCH_CORPUS=/tmp/php-corpus build/<dir>/bench/php_bench
// Without a corpus the file benchmarks are skipped; the in-memory one runs on
// a generated text.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/phm/php_array_writer.h"
#include "formats/php/php_extractor.h"
#include "formats/php/php_settings.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cstdlib>

namespace {

struct Corpus {
    QStringList files; // every *.php file, sorted
    qint64 bytes = 0;
};

const Corpus &corpus()
{
    static const Corpus result = [] {
        Corpus c;
        const char *root = std::getenv("PHP_BENCH_CORPUS");
        const QString directory = QString::fromLocal8Bit(root ? root : "/tmp/php-corpus");
        QDirIterator it(
            directory, { QStringLiteral("*.php") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            c.files.append(it.next());
            c.bytes += it.fileInfo().size();
        }
        c.files.sort();
        return c;
    }();
    return result;
}

bool haveCorpus(benchmark::State &state)
{
    if (corpus().files.isEmpty()) {
        state.SkipWithError("no corpus: set PHP_BENCH_CORPUS to a make-corpus directory");
        return false;
    }
    return true;
}

// The floor: open, read and decode every file, nothing else.
void readAndDecodeCorpus(benchmark::State &state)
{
    if (!haveCorpus(state))
        return;
    for (auto _ : state) {
        qsizetype characters = 0;
        for (const QString &fileName : corpus().files) {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            characters += text.size();
        }
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes);
    state.counters["files"] = double(corpus().files.size());
}
BENCHMARK(readAndDecodeCorpus)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// What the update tool does: every file through the registry's "php" loader
// into one catalogue. The corpus's own warnings go to standard error (run with
// 2>/dev/null to time the loader, not the terminal).
void loadCorpus(benchmark::State &state)
{
    if (!haveCorpus(state))
        return;
    int messages = 0;
    for (auto _ : state) {
        MessageCatalog catalog;
        CatalogIoOptions options;
        for (const QString &fileName : corpus().files) {
            options.setFormatSettings(PhpSettings());
            catalog.load(fileName, options, QStringLiteral("php"));
        }
        messages = catalog.messageCount();
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes);
    state.counters["messages"] = messages;
}
BENCHMARK(loadCorpus)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same files, each into a catalogue of its own: the cost of the loader
// without that of a catalogue growing to the size of the whole corpus.
void loadCorpusFileByFile(benchmark::State &state)
{
    if (!haveCorpus(state))
        return;
    for (auto _ : state) {
        int messages = 0;
        for (const QString &fileName : corpus().files) {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            MessageCatalog catalog;
            CatalogIoOptions options;
            options.inputFileName = fileName;
            loadPhpFile(catalog, file, options);
            messages += catalog.messageCount();
        }
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes);
}
BENCHMARK(loadCorpusFileByFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The corpus read into memory once: the loader next to its floor without the
// file system, whose cost varies most from run to run on a busy machine.
const QList<QByteArray> &corpusTexts()
{
    static const QList<QByteArray> texts = [] {
        QList<QByteArray> result;
        for (const QString &fileName : corpus().files) {
            QFile file(fileName);
            if (file.open(QIODevice::ReadOnly))
                result.append(file.readAll());
        }
        return result;
    }();
    return texts;
}

void decodeCorpusInMemory(benchmark::State &state)
{
    if (!haveCorpus(state))
        return;
    for (auto _ : state) {
        qsizetype characters = 0;
        for (const QByteArray &bytes : corpusTexts())
            characters += QString::fromUtf8(bytes).size();
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes);
}
BENCHMARK(decodeCorpusInMemory)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void loadCorpusInMemory(benchmark::State &state)
{
    if (!haveCorpus(state))
        return;
    for (auto _ : state) {
        int messages = 0;
        for (const QByteArray &bytes : corpusTexts()) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            MessageCatalog catalog;
            CatalogIoOptions options;
            options.inputFileName = QStringLiteral("corpus.php");
            loadPhpFile(catalog, buffer, options);
            messages += catalog.messageCount();
        }
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes);
}
BENCHMARK(loadCorpusInMemory)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A PHP text of about 200 kB in the style of the corpus, with few repeats of
// any one message.
const QByteArray &generatedText()
{
    static const QByteArray php = [] {
        QByteArray text = "<?php\n";
        for (int i = 0; i < 600; ++i) {
            text += "class Widget" + QByteArray::number(i % 7)
                + " extends Base {\n"
                  "    // Returns the label shown next to the input field.\n"
                  "    public function label($value) {\n"
                  "        $text = \"Value: $value\\n\" . 'plain \\'quoted\\' text';\n"
                  "        /* a block comment\n           over two lines */\n"
                  "        return $this->tr('Name of the item "
                + QByteArray::number(i % 50) + "') . translate(\"Form\", \"Save "
                + QByteArray::number(i % 47) + "\", null);\n    }\n}\n";
        }
        return text;
    }();
    return php;
}

// The loader alone on a text in memory: no file system, a catalogue that
// stays small, so this is mostly the scanner.
void loadGeneratedText(benchmark::State &state)
{
    QByteArray php = generatedText();
    for (auto _ : state) {
        QBuffer buffer(&php);
        buffer.open(QIODevice::ReadOnly);
        MessageCatalog catalog;
        CatalogIoOptions options;
        options.inputFileName = QStringLiteral("generated.php");
        loadPhpFile(catalog, buffer, options);
        benchmark::DoNotOptimize(catalog.messageCount());
    }
    state.SetBytesProcessed(state.iterations() * php.size());
}
BENCHMARK(loadGeneratedText)->Unit(benchmark::kMicrosecond);

// The same text only decoded: the floor of loadGeneratedText.
void decodeGeneratedText(benchmark::State &state)
{
    const QByteArray &php = generatedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(php).size());
    state.SetBytesProcessed(state.iterations() * php.size());
}
BENCHMARK(decodeGeneratedText)->Unit(benchmark::kMicrosecond);

// A compiled PHP translation file of 50,000 translated messages, as
// phrasebake -phparray writes it; with its first line changed it is an
// ordinary PHP file of the same size.
QByteArray compiledFile(bool withMarker)
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("de"));
    for (int i = 0; i < 50000; ++i) {
        CatalogMessage message(QStringLiteral("Form%1").arg(i % 40),
            QStringLiteral("Source text number %1, it's \"quoted\"").arg(i), QString(), QString(),
            QStringLiteral("form.php"), i + 1, { QStringLiteral("\u00dcbersetzung %1").arg(i) });
        message.setType(MessageState::Finished);
        catalog.append(message);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CatalogIoOptions options;
    writePhpArrayFile(catalog, buffer, options);
    QByteArray bytes = buffer.data();
    if (!withMarker)
        bytes[bytes.indexOf("Compiled")] = 'c';
    return bytes;
}

// What a scan of a tree that holds compiled files pays for each: the first
// line is read and the rest left alone.
void loadCompiledTranslationFile(benchmark::State &state)
{
    QByteArray php = compiledFile(state.range(0) != 0);
    for (auto _ : state) {
        QBuffer buffer(&php);
        buffer.open(QIODevice::ReadOnly);
        MessageCatalog catalog;
        CatalogIoOptions options;
        options.inputFileName = QStringLiteral("de.phm.php");
        loadPhpFile(catalog, buffer, options);
        benchmark::DoNotOptimize(catalog.messageCount());
    }
    state.SetBytesProcessed(state.iterations() * php.size());
    state.counters["bytes"] = double(php.size());
}
BENCHMARK(loadCompiledTranslationFile)
    ->ArgName("marked")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
