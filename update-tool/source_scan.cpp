// Source tree scan, template pairing and extraction.
#include "update-tool/source_scan.h"

#include "catalog/warning_channel.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const QString templateSuffix = QStringLiteral(".html.php");

void scanDirectory(const QString &canonicalPath, QStringList &files)
{
    const QFileInfo directoryInfo(canonicalPath);
    // QDir lists an unreadable directory as empty without telling why.
    if (!directoryInfo.isReadable() || !directoryInfo.isExecutable()) {
        printWarning(QStringLiteral("phrasegrab warning: Cannot list directory '%1'.\n")
                         .arg(QDir::toNativeSeparators(canonicalPath)));
        return;
    }
    QDir directory(canonicalPath);
    directory.setNameFilters(QStringList(QStringLiteral("*.php")));
    // AllDirs exempts directories from the name filter; without Hidden and
    // System those entries stay out.
    directory.setFilter(QDir::Files | QDir::AllDirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    directory.setSorting(QDir::Unsorted);
    QFileInfoList entries = directory.entryInfoList();
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName() < b.fileName();
    });
    for (const QFileInfo &entry : std::as_const(entries)) {
        // No link is followed, so a child of a canonical directory is canonical
        // as it stands; this spares a path resolution per file.
        const QString path = canonicalPath.endsWith(QLatin1Char('/'))
            ? canonicalPath + entry.fileName()
            : canonicalPath + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            scanDirectory(path, files);
        else
            files.append(path);
    }
}

} // namespace

void scanSourceTree(const QString &directory, QStringList &files)
{
    QString canonical = QFileInfo(directory).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(directory).absoluteFilePath();
    canonical.replace(QLatin1Char('\\'), QLatin1Char('/'));
    scanDirectory(canonical, files);
}

QString companionFileName(const QString &phpFile)
{
    const QFileInfo info(phpFile);
    const QString name = info.fileName();
    const int dot = int(name.indexOf(QLatin1Char('.')));
    const QString baseName = dot < 0 ? name : name.left(dot);
    return info.absolutePath() + QLatin1Char('/') + baseName + templateSuffix;
}

QList<SourcePair> buildSourcePairs(const QStringList &sourceFiles)
{
    QList<SourcePair> pairs;
    QSet<QString> claimedTemplates;
    for (const QString &file : sourceFiles) {
        if (file.endsWith(templateSuffix))
            continue;
        const QString companion = companionFileName(file);
        if (QFileInfo(companion).isFile()) {
            pairs.append({file, companion});
            claimedTemplates.insert(companion);
        } else {
            pairs.append({file, QString()});
        }
    }
    for (const QString &file : sourceFiles) {
        if (file.endsWith(templateSuffix) && !claimedTemplates.contains(file))
            pairs.append({QString(), file});
    }
    return pairs;
}

void extractSources(const QList<SourcePair> &pairs, MessageCatalog &extracted,
                    CatalogIoOptions &options)
{
    const QString format = QStringLiteral("php");
    for (const SourcePair &pair : pairs) {
        options.fallbackContext.clear();
        if (!pair.phpFile.isEmpty())
            extracted.load(pair.phpFile, options, format);
        if (!pair.templateFile.isEmpty())
            extracted.load(pair.templateFile, options, format);
    }
    const QString diagnostics = options.diagnosticText();
    if (!diagnostics.isEmpty())
        printWarning(diagnostics);
}
