// SPDX-License-Identifier: Apache-2.0
// The release flow in-process, on catalogues built in code: output naming,
// the progress lines, cleaning, the PHM file written and save failures.
#include "release-tool/release_flow.h"

#include "catalog/message_catalog.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Output names are checked as plain string mapping; after that whole releases run through
// releaseCatalog, with stderr and the written bytes compared exactly. The four messages of
// sampleCatalog() are chosen so that duplicates, identical text and unfinished state each show in
// the result, and the settings of a row decide which serialized buckets must remain. The fixture
// changes the current directory of the process, so relative names such as out.phm land in a
// temporary directory.
TEST(ReleaseFlow, PhmFileNames)
{
    // A recognised suffix is replaced, while an unrecognised one stays and .phm is appended, so
    // de.xml gives de.xml.phm. Matching is case-sensitive (de.TS keeps its suffix) and strips one
    // suffix from the end: dir.ts/de.ts.ts loses its last .ts, and the directory name is
    // untouched.
    const struct {
        const char *tsFileName;
        const char *expected;
    } rows[] = {
        { "de.ts", "de.phm" },
        { "de.ts20", "de.phm" },
        { "de.ts11", "de.phm" },
        { "de.TS", "de.TS.phm" },
        { "de.xml", "de.xml.phm" },
        { "de", "de.phm" },
        { "dir.ts/de.ts.ts", "dir.ts/de.ts.phm" },
        { "../po/de.php", "../po/de.phm" },
        { "de.phm", "de.phm" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.expected, phmFileNameFor(row.tsFileName).toStdString()) << row.tsFileName;
}

CatalogMessage message(MessageState type, const QString &sourceText, const QString &translation)
{
    // Every message gets the same context, which is why the expected header lists just "Main". The
    // translation is wrapped as a list of one form.
    CatalogMessage result("Main", sourceText, QString(), QString(), QString(), -1, { translation });
    result.setType(type);
    return result;
}

// Two copies of one message (only the second translated), a translation
// equal to its source text and an unfinished message.
MessageCatalog sampleCatalog()
{
    MessageCatalog catalog;
    // The untranslated copy comes first, so keeping simply the first of two duplicates would lose
    // "Hilfe" and fail the file comparison.
    catalog.append(message(MessageState::Finished, "Help", ""));
    catalog.append(message(MessageState::Finished, "OK", "OK"));
    catalog.append(message(MessageState::Finished, "Help", "Hilfe"));
    catalog.append(message(MessageState::Unfinished, "Quit", "Ende"));
    return catalog;
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    // The marker keeps a missing file distinct from an empty one in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// Runs from inside a temporary directory, so that the output names in the
// expected texts stay short.
class ReleaseFlowInDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        // Must be read before the change of directory, since TearDown() returns to it.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_directory.path());
    }
    // Runs before m_directory is destroyed, so the process has left the directory by the time it
    // is removed.
    void TearDown() override { QDir::setCurrent(m_previous); }

private:
    QTemporaryDir m_directory;
    QString m_previous;
};

// The verbose form lists the message once, although the catalogue holds two copies of it.
const char verboseDuplicates[] = "Warning: dropping duplicate messages in 'out.phm':\n"
                                 "\n* Context: Main\n* Source: Help\n"
                                 "\n";
// PHP serialize format: s:4 and s:5 are the byte lengths of "Help" and "Hilfe", so a changed text
// needs a changed length too.
const char helpBucket[] = "i:-1213230648;a:4:{i:0;i:0;i:1;s:4:\"Help\";i:2;N;i:3;s:5:\"Hilfe\";}";
const char okBucket[] = "i:-936592521;a:4:{i:0;i:0;i:1;s:2:\"OK\";i:2;N;i:3;s:2:\"OK\";}";
const char quitBucket[] = "i:-58582287;a:4:{i:0;i:0;i:1;s:4:\"Quit\";i:2;N;i:3;s:4:\"Ende\";}";
// Ends just before the messages array. Each row adds a:N with its bucket count, the buckets, and
// two braces that close the inner and the outer array.
const char header[] = "a:2:{s:8:\"contexts\";a:1:{i:0;s:4:\"Main\";}s:8:\"messages\";";

TEST_F(ReleaseFlowInDirectory, ReleasesCatalogue)
{
    const struct {
        const char *name;
        ReleaseSettings settings;
        QByteArray expectedStderr;
        QByteArray expectedFile;
    } rows[] = {
        { "defaults", ReleaseSettings(),
            QByteArray(verboseDuplicates)
                + "Updating 'out.phm'...\n\n"
                  "    Generated 3 translation(s) (2 finished and 1 unfinished)\n\n",
            QByteArray(header) + "a:3:{" + helpBucket + okBucket + quitBucket + "}}" },
        { "remove identical",
            [] {
                // Only OK has a translation equal to its source, so the finished count falls from
                // 2 to 1.
                ReleaseSettings settings;
                settings.removeIdentical = true;
                return settings;
            }(),
            QByteArray(verboseDuplicates)
                + "Updating 'out.phm'...\n\n"
                  "Removing translations equal to source text in 'out.phm'...\n\n"
                  "    Generated 2 translation(s) (1 finished and 1 unfinished)\n\n",
            QByteArray(header) + "a:2:{" + helpBucket + quitBucket + "}}" },
        { "silent, no unfinished, remove identical",
            [] {
                // Both filters together leave only Help. The duplicate warning still appears, in
                // its short form, but no progress lines do.
                ReleaseSettings settings;
                settings.verbose = false;
                settings.ignoreUnfinished = true;
                settings.removeIdentical = true;
                return settings;
            }(),
            "Warning: dropping duplicate messages in 'out.phm'\n(try -verbose for more info).\n",
            QByteArray(header) + "a:1:{" + helpBucket + "}}" },
    };
    for (const auto &row : rows) {
        // Without this, a row that wrote nothing could pass on the file of the row before.
        QFile::remove("out.phm");
        // A fresh catalogue for each row keeps the cleaning done for one from affecting the next.
        MessageCatalog catalog = sampleCatalog();
        StderrCapture capture;
        EXPECT_TRUE(releaseCatalog(catalog, "out.phm", row.settings)) << row.name;
        EXPECT_EQ(row.expectedStderr.toStdString(), capture.finish().toStdString()) << row.name;
        EXPECT_EQ(row.expectedFile.toStdString(), readFile("out.phm").toStdString()) << row.name;
    }
}

TEST_F(ReleaseFlowInDirectory, ReportsSaveFailure)
{
    MessageCatalog catalog = sampleCatalog();
    ReleaseSettings settings;
    settings.verbose = false;
    StderrCapture capture;
    // The parent directory does not exist, so saving fails after the duplicates were reported. The
    // error is printed even with verbose off.
    EXPECT_FALSE(releaseCatalog(catalog, "missing/out.phm", settings));
    EXPECT_EQ("Warning: dropping duplicate messages in 'missing/out.phm'\n"
              "(try -verbose for more info).\n"
              "phrasebake error: cannot save 'missing/out.phm': "
              "Cannot create missing/out.phm: No such file or directory\n\n",
        capture.finish().toStdString());
    // A failed save must not have created the parent directory.
    EXPECT_FALSE(QFile::exists("missing"));
}

} // namespace
