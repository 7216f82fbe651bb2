// SPDX-License-Identifier: Apache-2.0
// phrasebake on PO files, for real: a PO file compiles to the very bytes
// that the TS file of the same catalogue compiles to, PHM file and compiled
// PHP file (-phparray) alike.
#include "catalog/message_catalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// An unreadable file yields the marker "<missing>" instead of empty bytes, so a caller can tell it
// from a file that exists but is empty.
QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int runPhrasebake(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(PHRASEBAKE_PROGRAM), arguments);
    // A program that cannot start, runs past 60 seconds or crashes gives -1, which no caller takes
    // for success; the exit code means something only after a normal exit.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

TEST(PoRelease, PoFileCompilesLikeTheTsFile)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString examples = QStringLiteral(EXAMPLES_DIR "/shop/translations");
    for (const char *language : { "de", "fr" }) {
        // The two inputs share a base name, so each format gets its own directory to keep the
        // outputs from overwriting each other.
        const QString ts
            = directory.filePath(QStringLiteral("ts/%1.ts").arg(QLatin1String(language)));
        const QString po
            = directory.filePath(QStringLiteral("po/%1.po").arg(QLatin1String(language)));
        // QFile::copy does not create directories; for the second language mkpath finds them there
        // and still succeeds.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ts).absolutePath()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(po).absolutePath()));
        ASSERT_TRUE(
            QFile::copy(examples + QStringLiteral("/shop_%1.ts").arg(QLatin1String(language)), ts));
        // The PO file is made from the copied TS file, so both inputs come from one catalogue.
        MessageCatalog catalog;
        CatalogIoOptions options;
        ASSERT_TRUE(catalog.load(ts, options, QStringLiteral("auto")));
        ASSERT_TRUE(catalog.save(po, options, QStringLiteral("auto")));

        ASSERT_EQ(runPhrasebake({ "-silent", "-phparray", ts }), 0);
        ASSERT_EQ(runPhrasebake({ "-silent", "-phparray", po }), 0);
        for (const char *suffix : { ".phm", ".phm.php" }) {
            const QString name = QLatin1String(language) + QLatin1String(suffix);
            const QByteArray fromTs = fileBytes(directory.filePath(QStringLiteral("ts/") + name));
            // Two missing outputs would compare equal below, so the marker is ruled out first.
            EXPECT_NE(fromTs, "<missing>") << name.toStdString();
            EXPECT_EQ(fileBytes(directory.filePath(QStringLiteral("po/") + name)), fromTs)
                << name.toStdString();
        }
    }
}

} // namespace
