// SPDX-License-Identifier: Apache-2.0
// php_tokenizer_compare: the calls PHP's tokenizer finds in a tree of PHP
// files next to those the PHP loader extracts, counted by kind of difference.
//
//   php_tokenizer_compare [-v] directory...
//
// -v also lists every difference. Used on the benchmark corpus by
// bench/phrasegrab-vs-tokenizer.
#include "formats/php/tests/tokenizer_reference.h"

#include <QDirIterator>
#include <QMap>

#include <cstdio>

// Gathers the *.php files below the given directories, asks PHP's tokenizer about all of them in
// one run and the loader about them one by one, then tallies what compareCalls returns by kind.
// The exit status is 2 when no PHP file was found and 1 when the reference could not be run or
// read. It is 0 otherwise, even when there are differences.
int main(int argc, char **argv)
{
    bool verbose = false;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("-v")) {
            verbose = true;
            continue;
        }
        QDirIterator it(
            argument, { QStringLiteral("*.php") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    // QDirIterator promises no order, so sorting makes runs repeatable. A file reached through two
    // arguments stays in the list twice and counts twice in the totals.
    files.sort();
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: php_tokenizer_compare [-v] directory...\n");
        return 2;
    }

    ReferenceListing reference;
    QString error;
    if (!listReferenceCalls(files, &reference, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QList<CallRecord> extracted;
    QSet<QString> filesWithWarnings;
    for (const QString &fileName : files) {
        QByteArray warnings;
        extracted += extractedCalls(fileName, &warnings);
        if (!warnings.isEmpty())
            filesWithWarnings.insert(fileName);
    }

    const QList<Difference> differences = compareCalls(reference, extracted);
    QMap<int, int> calls;
    QMap<int, QSet<QString>> filesByKind;
    for (const Difference &difference : differences) {
        // operator[] starts a new kind at zero. compareCalls reports equal calls once, so these
        // counts can be lower than the number of calls concerned, while the totals below include
        // repeats.
        ++calls[int(difference.kind)];
        filesByKind[int(difference.kind)].insert(difference.call.fileName);
        if (verbose) {
            std::printf("%s %s%s\n", differenceKindName(difference.kind),
                qPrintable(difference.call.describe()),
                difference.call.flags.isEmpty()
                    ? ""
                    : qPrintable(QStringLiteral(" [%1]").arg(difference.call.flags)));
        }
    }
    std::printf("files: %lld, calls by PHP's tokenizer: %lld, by the loader: %lld, files with "
                "loader warnings: %lld\n",
        qlonglong(files.size()), qlonglong(reference.calls.size()), qlonglong(extracted.size()),
        qlonglong(filesWithWarnings.size()));
    // Kinds come in the order of their enum values, and a kind without differences prints no line.
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
        const QSet<QString> &affected = filesByKind[it.key()];
        qsizetype quiet = 0;
        // Adds 1 for a file the loader said nothing about: of three affected files with one in
        // filesWithWarnings, quiet becomes 2.
        for (const QString &fileName : affected)
            quiet += !filesWithWarnings.contains(fileName);
        std::printf("%-40s %6d calls in %5lld files, %5lld of them without a warning\n",
            differenceKindName(DifferenceKind(it.key())), it.value(), qlonglong(affected.size()),
            qlonglong(quiet));
    }
    return 0;
}
