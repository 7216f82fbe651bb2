// SPDX-License-Identifier: Apache-2.0
// Runs the PHP harness on a PHM file.
#include "formats/phm/tests/php_check.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

// Writes the lookups to a JSON file beside the PHM file, hands both paths to the harness script
// and returns what it printed. Failures on this side come back as text in the same string, so a
// caller has just one result to compare.
QString runPhpCheck(const QString &phmFile, const QList<PhpLookup> &lookups)
{
    const QString php = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PHP"));
    if (php.isEmpty())
        return QStringLiteral("PHP is not set; run the test through CTest\n");
    const QString script = QStringLiteral(PHM_CHECK_SCRIPT);

    QJsonArray rows;
    for (const PhpLookup &lookup : lookups) {
        QJsonObject row;
        row.insert(QStringLiteral("call"), lookup.classLookup ? "tr" : "translate");
        row.insert(QStringLiteral("context"), lookup.context);
        row.insert(QStringLiteral("source"), lookup.sourceText);
        // An absent comment becomes JSON null and an empty one stays "", so the harness can tell
        // the two apart.
        row.insert(
            QStringLiteral("comment"), lookup.comment ? QJsonValue(*lookup.comment) : QJsonValue());
        row.insert(QStringLiteral("expected"), lookup.expected);
        rows.append(row);
    }
    const QString lookupFile = phmFile + QLatin1String(".lookups.json");
    QFile file(lookupFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(rows).toJson()) < 0)
        return QStringLiteral("cannot write %1\n").arg(lookupFile);
    // Closing flushes buffered bytes before the child process opens the file by name.
    file.close();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(php, { script, phmFile, lookupFile });
    // This wait also returns false when the program could not be started, so start() needs no
    // check of its own.
    if (!process.waitForFinished(60000))
        return QStringLiteral("cannot run %1: %2\n").arg(php, process.errorString());
    QString output = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        output += QStringLiteral("exit status %1\n").arg(process.exitCode());
    return output;
}
