// SPDX-License-Identifier: Apache-2.0
// Tests of the source tree scan and the pairing of PHP files with templates.
#include "update-tool/source_scan.h"

#include "tests/support/qt_printers.h"
#include "tests/support/stderr_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

// Builds small trees of empty files in a fresh temporary directory and checks which paths the scan
// returns, in what order, and how those paths are paired with templates. Tests first create files,
// links or directories below m_root, then scan, then compare the result with literal names or with
// a second, plainer scan. The list from scanSourceTree is what buildSourcePairs takes, so the
// order of the pairs rests on the order of the scan. The companion name test needs no tree and
// works on path strings alone.
class SourceScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        // The canonical path has its links resolved, and the tests use it as the literal prefix of
        // the paths they expect.
        m_root = QDir(m_directory.path()).canonicalPath();
    }

    // Creates an empty file and its missing parent directories. The assertion leaves only this
    // helper when it fails, so the calling test still runs on.
    void makeFile(const QString &relativePath)
    {
        const QString path = m_root + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    }

    // The files found, relative to the root.
    QStringList scanned()
    {
        QStringList files;
        scanSourceTree(m_root, files);
        QStringList relative;
        // A path that does not start with the root is kept whole behind a "!", so it shows up in
        // the comparison instead of being cut to a misleading name.
        for (const QString &file : std::as_const(files))
            relative.append(file.startsWith(m_root + QLatin1Char('/'))
                    ? file.mid(m_root.size() + 1)
                    : QStringLiteral("!") + file);
        return relative;
    }

    // Removes the tree when the fixture is destroyed. Each test gets its own fixture and so starts
    // with an empty directory.
    QTemporaryDir m_directory;
    QString m_root;
};

TEST_F(SourceScan, FindsPhpFilesDepthFirstSortedByName)
{
    makeFile(QStringLiteral("b.php"));
    makeFile(QStringLiteral("a/z.php"));
    makeFile(QStringLiteral("a/deep/x.php"));
    makeFile(QStringLiteral("C.PHP"));
    makeFile(QStringLiteral("a.Php"));
    makeFile(QStringLiteral("notes.txt"));
    makeFile(QStringLiteral("php"));
    makeFile(QStringLiteral("c.php.bak"));
    // Names compare by character code, so "C.PHP" precedes "a". The directory sorts as "a", before
    // "a.Php"; sorting whole paths would reverse them, since '.' comes before '/'.
    EXPECT_EQ(
        scanned().join(QLatin1Char(' ')), QStringLiteral("C.PHP a/deep/x.php a/z.php a.Php b.php"));
}

// The plain reading of the scan, for comparison: recursive, sorted by name.
void referenceScan(const QString &directory, QStringList &files)
{
    QDir dir(directory);
    dir.setNameFilters(QStringList(QStringLiteral("*.php")));
    // AllDirs lists directories even if their names miss the *.php filter, which ignores case and
    // so admits x.PHP. Hidden entries stay out because QDir::Hidden is not set, and without
    // NoDotAndDotDot the recursion would enter "." and "..".
    dir.setFilter(QDir::Files | QDir::AllDirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    QFileInfoList entries = dir.entryInfoList();
    std::sort(entries.begin(), entries.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo &entry : std::as_const(entries)) {
        if (entry.isDir())
            referenceScan(entry.filePath(), files);
        else
            files.append(entry.filePath());
    }
}

TEST_F(SourceScan, WideTreeKeepsTheOrder)
{
    // Wide enough for the listing to be spread over threads.
    for (int i = 0; i < 90; ++i) {
        // 37 and 90 share no factor, so each of d0 to d89 comes up exactly once but out of order:
        // d0, d37, d74, d21 and so on.
        const QString directory = QStringLiteral("d%1").arg((i * 37) % 90);
        makeFile(directory + QStringLiteral("/b.php"));
        makeFile(directory + QStringLiteral("/A.php"));
        if (i % 3 == 0)
            makeFile(directory + QStringLiteral("/sub%1/x.PHP").arg(i % 4));
        if (i % 5 == 0)
            makeFile(directory + QStringLiteral("/.hidden/y.php"));
    }
    QStringList expected;
    referenceScan(m_root, expected);
    QStringList files;
    scanSourceTree(m_root, files);
    EXPECT_EQ(files, expected);
    // Guards against both scans missing the same files: two files in each of 90 directories plus
    // one x.PHP for every third i make 210. The .hidden files are not counted.
    EXPECT_EQ(files.size(), 90 * 2 + 30);
}

TEST_F(SourceScan, SkipsHiddenEntriesAndLinks)
{
    makeFile(QStringLiteral("shown.php"));
    makeFile(QStringLiteral(".hidden.php"));
    makeFile(QStringLiteral(".git/inside.php"));
    makeFile(QStringLiteral("real/r.php"));
    ASSERT_TRUE(
        QFile::link(m_root + QStringLiteral("/shown.php"), m_root + QStringLiteral("/link.php")));
    // If the scan followed this link, r.php would be listed a second time below "linked".
    ASSERT_TRUE(QFile::link(m_root + QStringLiteral("/real"), m_root + QStringLiteral("/linked")));
    EXPECT_EQ(scanned().join(QLatin1Char(' ')), QStringLiteral("real/r.php shown.php"));
}

TEST_F(SourceScan, EmptyTreeGivesNothing)
{
    makeFile(QStringLiteral("sub/readme.txt"));
    EXPECT_TRUE(scanned().isEmpty());
}

TEST_F(SourceScan, UnlistableDirectoryIsNamedAndSkipped)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    makeFile(QStringLiteral("a.php"));
    makeFile(QStringLiteral("locked/b.php"));
    const QString locked = m_root + QStringLiteral("/locked");
    // Without read permission the directory cannot be listed, though its entry in the root is
    // still visible.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    StderrCapture capture;
    const QStringList files = scanned();
    const QByteArray text = capture.finish();
    // Permissions are restored before the checks so that the temporary directory can be removed
    // afterwards, whatever their outcome.
    QFile::setPermissions(
        locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(files.join(QLatin1Char(' ')), QStringLiteral("a.php"));
    EXPECT_EQ(
        text, "phrasegrab warning: Cannot list directory '" + locked.toLocal8Bit() + "'.\n\n");
}

TEST_F(SourceScan, LinkedTemplateIsStillATemplate)
{
    makeFile(QStringLiteral("p.php"));
    makeFile(QStringLiteral("elsewhere/real.txt"));
    makeFile(QStringLiteral("q.php"));
    makeFile(QStringLiteral("r.php"));
    ASSERT_TRUE(QFile::link(
        m_root + QStringLiteral("/elsewhere/real.txt"), m_root + QStringLiteral("/p.html.php")));
    ASSERT_TRUE(
        QFile::link(m_root + QStringLiteral("/nowhere"), m_root + QStringLiteral("/q.html.php")));
    QDir().mkpath(m_root + QStringLiteral("/r.html.php"));
    QStringList files;
    QSet<QString> otherTemplates;
    scanSourceTree(m_root, files, &otherTemplates);
    QStringList plainFiles;
    scanSourceTree(m_root, plainFiles);
    // Asking for the set of other templates must not change the file list, and the pairs below
    // must come out the same with or without that set.
    EXPECT_EQ(files, plainFiles);
    const QList<SourcePair> pairs = buildSourcePairs(files, &otherTemplates);
    EXPECT_EQ(pairs, buildSourcePairs(files));
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs.at(0).templateFile, m_root + QStringLiteral("/p.html.php"));
    EXPECT_TRUE(pairs.at(1).templateFile.isEmpty()); // a dangling link
    EXPECT_TRUE(pairs.at(2).templateFile.isEmpty()); // a directory
}

TEST(CompanionFileName, UsesTheNameUpToTheFirstDot)
{
    EXPECT_EQ(companionFileName(QStringLiteral("/p/shop/cart.php")),
        QStringLiteral("/p/shop/cart.html.php"));
    EXPECT_EQ(companionFileName(QStringLiteral("/p/shop/cart.old.php")),
        QStringLiteral("/p/shop/cart.html.php"));
    // A file directly below "/" must not get a doubled slash, and a relative path comes back
    // absolute, based on the current directory.
    EXPECT_EQ(companionFileName(QStringLiteral("/index.php")), QStringLiteral("/index.html.php"));
    EXPECT_EQ(companionFileName(QStringLiteral("shop/cart.php")),
        QDir::currentPath() + QStringLiteral("/shop/cart.html.php"));
}

TEST_F(SourceScan, PairsFilesWithTheirTemplates)
{
    makeFile(QStringLiteral("p.php"));
    makeFile(QStringLiteral("p.html.php"));
    makeFile(QStringLiteral("p.old.php"));
    makeFile(QStringLiteral("q.html.php"));
    makeFile(QStringLiteral("r.php"));
    makeFile(QStringLiteral("s.HTML.php"));
    QStringList files;
    scanSourceTree(m_root, files);
    QStringList dump;
    // An empty path has an empty file name, so a missing half leaves its side of the "+" blank:
    // "r.php+" has no template, "+q.html.php" no PHP file. Unclaimed templates follow all the PHP
    // files.
    for (const SourcePair &pair : buildSourcePairs(files))
        dump.append(QFileInfo(pair.phpFile).fileName() + QLatin1Char('+')
            + QFileInfo(pair.templateFile).fileName());
    // s.HTML.php is not a template (the suffix is compared exactly); p.html.php
    // goes with every PHP file named "p.", and is not read on its own.
    EXPECT_EQ(dump.join(QLatin1Char(' ')),
        QStringLiteral("p.old.php+p.html.php p.php+p.html.php r.php+ s.HTML.php+ +q.html.php"));

    // Named twice, as files on a command line can be: a claimed template
    // is claimed in both places, an unclaimed one is read alone twice.
    const QString p = m_root + QStringLiteral("/p.php");
    const QString pTemplate = m_root + QStringLiteral("/p.html.php");
    const QString qTemplate = m_root + QStringLiteral("/q.html.php");
    // The template stands before p.php here, so a claim must not depend on the order of the input.
    // Five paths give three pairs.
    const QList<SourcePair> twice
        = buildSourcePairs({ pTemplate, qTemplate, p, pTemplate, qTemplate });
    const QList<SourcePair> expected
        = { { p, pTemplate }, { QString(), qTemplate }, { QString(), qTemplate } };
    EXPECT_EQ(twice, expected);
}

} // namespace
