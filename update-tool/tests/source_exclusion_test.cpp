// SPDX-License-Identifier: Apache-2.0
// Tests of -exclude: the pattern rules, the scan that leaves excluded entries
// out (and does not enter excluded directories), and the same result when the
// patterns come after the scan.
#include "update-tool/source_exclusion.h"
#include "update-tool/source_scan.h"

#include "tests/support/stderr_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

ExcludePatterns patternsOf(const QStringList &texts)
{
    ExcludePatterns patterns;
    for (const QString &text : texts) {
        ExcludePattern pattern;
        EXPECT_TRUE(parseExcludePattern(text, &pattern)) << qPrintable(text);
        patterns.append(pattern);
    }
    return patterns;
}

TEST(ExcludePattern, MatchesRelativePathOrName)
{
    const struct {
        const char *pattern;
        const char *path; // relative to the source directory
        bool isDirectory;
        bool excluded; // the entry itself
        bool excludedFile; // a file at path, or below a directory on its way
    } rows[] = {
        { "vendor", "vendor", true, true, true },
        { "vendor", "lib/vendor", true, true, true },
        { "vendor", "vendor/a.php", false, false, true },
        { "vendor", "lib/vendors/a.php", false, false, false },
        { "vendor/", "vendor", true, true, true },
        { "vendor/", "vendor", false, false, false },
        { "vendor/", "lib/vendor/a.php", false, false, true },
        { "lib/legacy", "lib/legacy", true, true, true },
        { "lib/legacy", "src/lib/legacy/a.php", false, false, false },
        { "lib/legacy", "lib/legacy/deep/a.php", false, false, true },
        { "*.tpl.php", "pages/cart.tpl.php", false, true, true },
        { "*.tpl.php", "pages/cart.php", false, false, false },
        { "tests/*", "tests/unit", true, true, true },
        { "tests/*", "tests/unit/a.php", false, false, true },
        { "tests/*", "lib/tests/a.php", false, false, false },
        { "*/cache", "app/cache", true, true, true },
        { "*/cache", "a/app/cache", true, false, false },
        { "?.php", "a.php", false, true, true },
        { "?.php", "ab.php", false, false, false },
        { "[ab].php", "lib/b.php", false, true, true },
        { "[!ab].php", "lib/b.php", false, false, false },
        { "Vendor", "vendor/a.php", false, false, false },
    };
    for (const auto &row : rows) {
        const ExcludePatterns patterns = patternsOf({ QString::fromUtf8(row.pattern) });
        const QString path = QString::fromUtf8(row.path);
        EXPECT_EQ(row.excluded, isExcludedEntry(patterns, path, row.isDirectory))
            << row.pattern << " on " << row.path;
        if (!row.isDirectory) {
            EXPECT_EQ(row.excludedFile, isExcludedFile(patterns, path))
                << row.pattern << " on file " << row.path;
        }
    }
}

TEST(ExcludePattern, RejectsBrokenPatterns)
{
    ExcludePattern pattern;
    for (const char *text : { "[abc", "lib/[", "", "/" })
        EXPECT_FALSE(parseExcludePattern(QString::fromUtf8(text), &pattern)) << text;
}

class SourceExclusion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        m_root = QDir(m_directory.path()).canonicalPath();
        for (const char *file :
            { "index.php", "vendor/lib/a.php", "lib/vendor/b.php", "node_modules/x/y.php",
                "lib/legacy/old.php", "lib/legacy.php", "pages/Cart.php", "pages/Cart.html.php",
                "pages/Draft.php", "pages/Draft.html.php", "tests/unit/t.php" }) {
            const QString path = m_root + QLatin1Char('/') + QString::fromUtf8(file);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile handle(path);
            ASSERT_TRUE(handle.open(QIODevice::WriteOnly)) << qPrintable(path);
        }
    }

    QString relative(const QString &path) const
    {
        return path.isEmpty() ? QStringLiteral("-") : path.mid(m_root.size() + 1);
    }

    // The scanned files and the pairs made of them, relative to the root.
    QString describe(const QStringList &files, const QSet<QString> &otherTemplates) const
    {
        QStringList parts;
        for (const QString &file : files)
            parts.append(relative(file));
        parts.append(QStringLiteral("|"));
        for (const SourcePair &pair : buildSourcePairs(files, &otherTemplates))
            parts.append(relative(pair.phpFile) + QLatin1Char('+') + relative(pair.templateFile));
        return parts.join(QLatin1Char(' '));
    }

    QTemporaryDir m_directory;
    QString m_root;
    const QStringList m_patterns
        = { "vendor", "node_modules/", "lib/legacy/", "pages/Draft.php", "*.html.php", "tests/*" };
};

// Directories by name and by path, a file by path, templates by name: the
// template of a PHP file that is taken is still read with it, one whose PHP
// file is excluded is not read at all.
TEST_F(SourceExclusion, ScanLeavesOutWhatThePatternsMatch)
{
    QStringList files;
    QSet<QString> otherTemplates;
    scanSourceTree(m_root, files, &otherTemplates, patternsOf(m_patterns));
    EXPECT_EQ("index.php lib/legacy.php pages/Cart.php | index.php+- lib/legacy.php+- "
              "pages/Cart.php+pages/Cart.html.php",
        describe(files, otherTemplates).toStdString());
}

// Patterns given after the source path drop from the scanned files exactly
// what a scan with them leaves out.
TEST_F(SourceExclusion, LaterPatternsGiveTheSameFiles)
{
    QStringList scanned;
    QSet<QString> scannedTemplates;
    scanSourceTree(m_root, scanned, &scannedTemplates, patternsOf(m_patterns));
    QStringList dropped;
    QSet<QString> droppedTemplates;
    scanSourceTree(m_root, dropped, &droppedTemplates);
    for (const QString &text : m_patterns)
        dropExcludedFiles(m_root, patternsOf({ text }), dropped, &droppedTemplates);
    EXPECT_EQ(describe(scanned, scannedTemplates).toStdString(),
        describe(dropped, droppedTemplates).toStdString());
}

// An excluded directory is not entered: one that cannot be listed draws a
// warning only when it is not excluded.
TEST_F(SourceExclusion, UnlistableExcludedDirectoryIsNotEntered)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    const QString locked = m_root + QStringLiteral("/vendor/lib");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    QStringList excludedScan;
    StderrCapture excludedCapture;
    scanSourceTree(m_root, excludedScan, nullptr, patternsOf({ "vendor" }));
    const QByteArray excludedWarnings = excludedCapture.finish();
    QStringList plainScan;
    StderrCapture plainCapture;
    scanSourceTree(m_root, plainScan);
    const QByteArray plainWarnings = plainCapture.finish();
    QFile::setPermissions(
        locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ("", excludedWarnings.toStdString());
    EXPECT_EQ("phrasegrab warning: Cannot list directory '" + locked.toStdString() + "'.\n\n",
        plainWarnings.toStdString());
    // What is left besides the locked directory: all but lib/vendor/b.php.
    EXPECT_EQ(plainScan.size() - 1, excludedScan.size());
}

} // namespace
