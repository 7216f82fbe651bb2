// Source tree scan and template pairing.
#include "update-tool/source_scan.h"

#include "catalog/warning_channel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <vector>

#include <dirent.h>

namespace {

const QString templateSuffix = QStringLiteral(".html.php");

struct DirectoryEntry {
    QString name;
    bool isDirectory;
};

// One directory as the scan sees it.
struct DirectoryListing {
    bool listable = true;
    std::vector<DirectoryEntry> entries; // PHP files and directories, sorted by name
    QStringList unreachable; // entries that cannot be reached by their decoded name
    QStringList otherTemplates; // paths of links and system entries named "*.html.php"
};

QString childPrefix(const QString &directory)
{
    return directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

QString canonicalRoot(const QString &directory)
{
    QString canonical = QFileInfo(directory).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(directory).absoluteFilePath();
    canonical.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return canonical;
}

// Takes the excluded entries out of the listing of the directory whose path
// below the source directory is relativePrefix ("" or ending in "/");
// excluded templates are noted as other templates, as their PHP file may
// still be read with them.
void dropExcludedEntries(DirectoryListing &listing, const QString &directory,
    const QString &relativePrefix, const ExcludePatterns &excluded)
{
    const QString prefix = childPrefix(directory);
    auto isExcluded = [&](const DirectoryEntry &entry) {
        if (!isExcludedEntry(excluded, relativePrefix + entry.name, entry.isDirectory))
            return false;
        if (!entry.isDirectory && entry.name.endsWith(templateSuffix))
            listing.otherTemplates.append(prefix + entry.name);
        return true;
    };
    listing.entries.erase(
        std::remove_if(listing.entries.begin(), listing.entries.end(), isExcluded),
        listing.entries.end());
    // An unreachable name that a pattern leaves out is no loss to report.
    listing.unreachable.removeIf([&](const QString &path) {
        const QString relative = relativePrefix + path.mid(prefix.size());
        return isExcludedEntry(excluded, relative, false)
            || isExcludedEntry(excluded, relative, true);
    });
}

// Qt's listing leaves out names that are not valid UTF-8, as no QString
// could name them again. Those of directories and PHP files are found here,
// so that they do not vanish without a word. Names of plain ASCII, the
// common case, are passed over at once.
void noteUndecodableNames(const QString &directory, const QString &prefix, QStringList &names)
{
    DIR *stream = ::opendir(QFile::encodeName(directory).constData());
    if (!stream)
        return;
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArrayView name(entry->d_name);
        if (name.startsWith('.')
            || std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; }))
            continue;
        const bool candidate = entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN
            || name.toByteArray().toLower().endsWith(".php");
        const QString decoded = QFile::decodeName(name.toByteArray());
        if (candidate && QFile::encodeName(decoded) != name)
            names.append(prefix + decoded);
    }
    ::closedir(stream);
}

// Lists one directory; prints nothing, so that it can run on any thread.
DirectoryListing listDirectory(const QString &canonicalPath, bool noteOtherTemplates)
{
    DirectoryListing listing;
    const QFileInfo directoryInfo(canonicalPath);
    // A directory that cannot be read lists as empty without telling why.
    if (!directoryInfo.isReadable() || !directoryInfo.isExecutable()) {
        listing.listable = false;
        return listing;
    }
    // Hidden entries stay out. Links and system entries are listed only to be
    // noted as possible templates; the "*.php" test is made here on the names
    // rather than by QDir's wildcard expressions.
    const QDir::Filters filter = noteOtherTemplates
        ? QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot
        : QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot;
    const QString prefix = childPrefix(canonicalPath);
    QDirIterator it(canonicalPath, filter);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString name = info.fileName();
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            if (noteOtherTemplates && name.endsWith(templateSuffix))
                listing.otherTemplates.append(prefix + name);
            continue;
        }
        const bool isDirectory = info.isDir();
        if (isDirectory || name.endsWith(QLatin1String(".php"), Qt::CaseInsensitive))
            listing.entries.push_back({ std::move(name), isDirectory });
    }
    noteUndecodableNames(canonicalPath, prefix, listing.unreachable);
    std::sort(listing.entries.begin(), listing.entries.end(),
        [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.name < b.name; });
    return listing;
}

// Lists the whole tree, one level of directories at a time, spread over a
// few threads: listing is mostly waiting for the file system. The order of
// the result and every warning come from the sequential walk afterwards.
QHash<QString, DirectoryListing> listTree(
    const QString &root, bool noteOtherTemplates, const ExcludePatterns &excluded)
{
    const QString rootPrefix = childPrefix(root);
    QHash<QString, DirectoryListing> listings;
    QThreadPool pool;
    QStringList level(root);
    while (!level.isEmpty()) {
        std::vector<DirectoryListing> results(size_t(level.size()));
        std::atomic<int> next { 0 };
        auto work = [&] {
            for (int i; (i = next++) < level.size();)
                results[size_t(i)] = listDirectory(level.at(i), noteOtherTemplates);
        };
        const int helpers = int(qMin(qsizetype(pool.maxThreadCount()), level.size() / 8));
        for (int i = 0; i < helpers; ++i)
            pool.start(work);
        work();
        pool.waitForDone();

        QStringList nextLevel;
        for (int i = 0; i < level.size(); ++i) {
            // Here, on one thread, as patterns are matched one at a time.
            if (!excluded.isEmpty()) {
                const QString relativePrefix = level.at(i) == root
                    ? QString()
                    : childPrefix(level.at(i).mid(rootPrefix.size()));
                dropExcludedEntries(results[size_t(i)], level.at(i), relativePrefix, excluded);
            }
            const QString prefix = childPrefix(level.at(i));
            for (const DirectoryEntry &entry : results[size_t(i)].entries) {
                if (entry.isDirectory)
                    nextLevel.append(prefix + entry.name);
            }
            // insert() would copy the listing; emplace() moves it in.
            listings.emplace(level.at(i), std::move(results[size_t(i)]));
        }
        level = std::move(nextLevel);
    }
    return listings;
}

// Depth-first in name order: a directory's files come at its place in the
// parent's order.
// False when some directory or entry could not be read (each is named).
bool walkTree(const QString &canonicalPath, const QHash<QString, DirectoryListing> &listings,
    QStringList &files, QSet<QString> *otherTemplates)
{
    const DirectoryListing &listing = *listings.constFind(canonicalPath);
    if (!listing.listable) {
        printWarning(QStringLiteral("phrasegrab warning: Cannot list directory '%1'.\n")
                         .arg(QDir::toNativeSeparators(canonicalPath)));
        return false;
    }
    bool complete = listing.unreachable.isEmpty();
    for (const QString &path : listing.unreachable) {
        printWarning(
            QStringLiteral("phrasegrab warning: Cannot read '%1': its name is not valid UTF-8.\n")
                .arg(QDir::toNativeSeparators(path)));
    }
    if (otherTemplates) {
        for (const QString &path : listing.otherTemplates)
            otherTemplates->insert(path);
    }
    // No link is followed, so a child of a canonical directory is canonical as
    // it stands; this spares a path resolution per file.
    const QString prefix = childPrefix(canonicalPath);
    for (const DirectoryEntry &entry : listing.entries) {
        if (entry.isDirectory)
            complete &= walkTree(prefix + entry.name, listings, files, otherTemplates);
        else
            files.append(prefix + entry.name);
    }
    return complete;
}

} // namespace

bool scanSourceTree(const QString &directory, QStringList &files, QSet<QString> *otherTemplates,
    const ExcludePatterns &excluded)
{
    const QString canonical = canonicalRoot(directory);
    return walkTree(
        canonical, listTree(canonical, otherTemplates != nullptr, excluded), files, otherTemplates);
}

void dropExcludedFiles(const QString &directory, const ExcludePatterns &excluded,
    QStringList &files, QSet<QString> *otherTemplates)
{
    const QString prefix = childPrefix(canonicalRoot(directory));
    files.removeIf([&](const QString &file) {
        if (!file.startsWith(prefix)
            || !isExcludedFile(excluded, QStringView(file).mid(prefix.size())))
            return false;
        if (otherTemplates && file.endsWith(templateSuffix))
            otherTemplates->insert(file);
        return true;
    });
}

QString companionFileName(const QString &phpFile)
{
    // The scan's paths are absolute already; QFileInfo is needed only for others.
    const int slash = int(phpFile.lastIndexOf(QLatin1Char('/')));
    QString directory;
    QString name;
    if (phpFile.startsWith(QLatin1Char('/'))) {
        directory = phpFile.left(slash);
        name = phpFile.mid(slash + 1);
    } else {
        const QFileInfo info(phpFile);
        directory = info.absolutePath();
        name = info.fileName();
    }
    const int dot = int(name.indexOf(QLatin1Char('.')));
    const QString baseName = dot < 0 ? name : name.left(dot);
    // A file at the root gives "/x.html.php", the way the scan names it.
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory + baseName + templateSuffix;
}

QList<SourcePair> buildSourcePairs(
    const QStringList &sourceFiles, const QSet<QString> *otherTemplates)
{
    QSet<QString> templates;
    if (otherTemplates) {
        for (const QString &file : sourceFiles) {
            if (file.endsWith(templateSuffix))
                templates.insert(file);
        }
    }
    auto templateExists = [&](const QString &companion) {
        if (!otherTemplates)
            return QFileInfo(companion).isFile();
        if (templates.contains(companion))
            return true;
        // A link to a file, say, is a file to read all the same.
        return otherTemplates->contains(companion) && QFileInfo(companion).isFile();
    };

    QList<SourcePair> pairs;
    QSet<QString> claimedTemplates;
    for (const QString &file : sourceFiles) {
        if (file.endsWith(templateSuffix))
            continue;
        const QString companion = companionFileName(file);
        if (templateExists(companion)) {
            pairs.append({ file, companion });
            claimedTemplates.insert(companion);
        } else {
            pairs.append({ file, QString() });
        }
    }
    for (const QString &file : sourceFiles) {
        if (file.endsWith(templateSuffix) && !claimedTemplates.contains(file))
            pairs.append({ QString(), file });
    }
    return pairs;
}
