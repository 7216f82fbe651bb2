// SPDX-License-Identifier: Apache-2.0
// extractSources must give exactly what loading every pair into one catalogue
// one file after another gives (each occurrence merged with addOrMerge),
// only faster and on any number of threads; these tests compare the two on
// generated source trees.
#include "update-tool/extract_sources.h"

#include "formats/php/php_settings.h"
#include "tests/support/catalog_dump.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stderr_capture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The plain reading of the extraction: all pairs into one catalogue.
MessageCatalog extractOneByOne(const QList<SourcePair> &pairs, CatalogIoOptions &options)
{
    // Plain loading adds every occurrence to this one catalogue in pair order, so the order of the
    // pairs decides the order of messages and locations that the threaded extraction has to
    // reproduce.
    MessageCatalog catalog;
    const QString format = QStringLiteral("php");
    for (const SourcePair &pair : pairs) {
        // Fresh settings come before the PHP file but not again before its template: what the
        // first load leaves in the options can reach the template, yet cannot leak into the next
        // pair.
        options.setFormatSettings(PhpSettings());
        if (!pair.phpFile.isEmpty())
            catalog.load(pair.phpFile, options, format);
        if (!pair.templateFile.isEmpty())
            catalog.load(pair.templateFile, options, format);
    }
    return catalog;
}

// A failed ASSERT leaves this helper alone; the calling test records the failure and goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    // Opening a file does not create its directories, so they have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(content);
}

// Scans the tree once and gives the same pairs to both ways of extraction, so a difference can
// come from the extraction alone.
void expectSameExtraction(const QString &root)
{
    QStringList files;
    scanSourceTree(root, files);
    const QList<SourcePair> pairs = buildSourcePairs(files);

    CatalogIoOptions plainOptions;
    StderrCapture plainCapture;
    const MessageCatalog expected = extractOneByOne(pairs, plainOptions);
    const QByteArray expectedWarnings = plainCapture.finish();

    // One thread, two, and every core.
    for (const int jobs : { 1, 2, 0 }) {
        SCOPED_TRACE(jobs);
        // Options and catalogue are new for each thread count, because messages and diagnostics of
        // an earlier run would otherwise be counted again.
        CatalogIoOptions options;
        MessageCatalog extracted;
        StderrCapture capture;
        extractSources(pairs, extracted, options, jobs);
        const QByteArray warnings = capture.finish();

        EXPECT_EQ(dumpMessages(extracted), dumpMessages(expected));
        EXPECT_EQ(dumpAttributes(extracted), dumpAttributes(expected));
        // The scanner's warnings, then the load diagnostics once.
        const QByteArray diagnostics = plainOptions.diagnosticText().toLocal8Bit();
        // Plain loading leaves its diagnostics in the options, while extractSources prints them
        // itself. When there are none, no newline is expected either.
        EXPECT_EQ(warnings, expectedWarnings + (diagnostics.isEmpty() ? "" : diagnostics + "\n"));
    }
}

TEST(ExtractSources, MergesOccurrencesLikeAddOrMerge)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString root = directory.path();
    writeFile(root + "/a.php",
        "<?php\nclass A {\n//: first note\necho tr(\"Save\");\n"
        "echo tr(\"Save\"); echo translate(\"X\", \"Open\", \"verb\");\n}\n");
    // The template contains no class of its own, so its texts depend on the context carried over
    // from a.php.
    writeFile(root + "/a.html.php",
        "<?= tr(\"Save\") ?>\n<?php //: in the template\n"
        "echo tr(\"Save\"); ?>\n");
    writeFile(root + "/b.php",
        "<?php\n//: second note\ntranslate(\"A\", \"Save\");\n"
        "translate(\"X\", \"Open\", \"verb\");\ntr(\"Hi $name\");\n");
    writeFile(root + "/sub/c.php",
        "<?php\nclass A {}\n//: third note\ntr(\"Save\");\n"
        "tr(\"Save\");\ntr(\"Unterminated);\n");
    // No d.php exists, so this template forms a pair without a PHP file.
    writeFile(root + "/sub/d.html.php", "<?= translate(\"A\", \"Save\") ?>\n");
    // A text in many places, some of them repeated.
    QByteArray many = "<?php\n";
    for (int line = 0; line < 60; ++line)
        many += line % 7 == 0 ? "tr(\"Save\"); tr(\"Save\");\n" : "tr(\"Save\");\n";
    writeFile(root + "/sub/e.php", many);
    writeFile(root + "/sub/f.php", many);
    expectSameExtraction(root);
}

TEST(ExtractSources, RandomTreesGiveTheSameCatalogue)
{
    // The pieces are joined without separators, so calls can share a line; the notes end in a
    // newline because they would otherwise swallow the next piece.
    const char *const calls[] = {
        "tr(\"Save\");",
        "tr(\"Save\", \"menu\");",
        "translate(\"Shop\", \"Save\");",
        "translate(\"Shop\", \"Open\");",
        "tr(\"Open\");",
        "//: note one\n",
        "//: note two\n",
        "echo tr('Close'); }",
        "class K {",
        "\n",
        "\n\n",
    };
    // The fixed seed gives the same trees in every run, so a failing round can be repeated.
    QRandomGenerator random(20240101);
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir directory;
        ASSERT_TRUE(directory.isValid());
        const QString root = directory.path();
        const int fileCount = 1 + int(random.bounded(8));
        for (int f = 0; f < fileCount; ++f) {
            QByteArray content = "<?php\n";
            const int callCount = int(random.bounded(12));
            for (int c = 0; c < callCount; ++c)
                content += calls[random.bounded(int(std::size(calls)))];
            // With at most eight files, f % 3 and f % 4 together are different for each f, so no
            // file overwrites another: 0 gives d0/f0, 3 gives d0/f3 and 4 gives d1/f0.
            const QString base = QStringLiteral("%1/d%2/f%3").arg(root).arg(f % 3).arg(f % 4);
            writeFile(base + (random.bounded(3) == 0 ? ".html.php" : ".php"), content);
        }
        SCOPED_TRACE(round);
        expectSameExtraction(root);
    }
}

} // namespace
