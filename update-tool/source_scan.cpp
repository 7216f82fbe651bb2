// SPDX-License-Identifier: Apache-2.0
// Source tree scan and template pairing.
#include "update-tool/source_scan.h"

#include "catalog/text_hash.h"
#include "catalog/warning_channel.h"
#include "parallel/parallel_work.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString templateSuffix = QStringLiteral(".html.php");

struct DirectoryEntry {
    QString name;
    bool isDirectory;
    // Set once the listing is complete, when the name goes: the entry's
    // path, and a directory's listing in the tree.
    QString path;
    int listing = -1;
};

// One directory as the scan sees it.
struct DirectoryListing {
    QString path;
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

// The type of an entry as the listing gives it, asked of the file system
// only where the listing does not say (DT_UNKNOWN).
enum class EntryType { Directory, File, Other, Gone };

EntryType entryType(DIR *stream, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return EntryType::Directory;
    case DT_REG:
        return EntryType::File;
    case DT_UNKNOWN:
        break;
    default:
        return EntryType::Other; // links, devices, sockets, FIFOs
    }
    struct stat status;
    if (::fstatat(::dirfd(stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryType::Gone;
    if (S_ISDIR(status.st_mode))
        return EntryType::Directory;
    return S_ISREG(status.st_mode) ? EntryType::File : EntryType::Other;
}

bool isAscii(QByteArrayView name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
}

// Lists one directory with one pass of readdir, taking the entry types from
// the listing; prints nothing, so that it can run on any thread. Hidden
// entries stay out. Links and other entries that are neither files nor
// directories are only noted as possible templates. A name that is not
// valid UTF-8 could never be named again by a QString: those of directories
// and PHP files are noted as unreachable (in name order, as they are
// reported), so that they do not vanish without a word.
DirectoryListing listDirectory(const QString &canonicalPath, bool noteOtherTemplates)
{
    DirectoryListing listing;
    const QByteArray encodedPath = QFile::encodeName(canonicalPath);
    // A directory that cannot be read lists as empty without telling why.
    DIR *stream = ::access(encodedPath.constData(), R_OK | X_OK) == 0
        ? ::opendir(encodedPath.constData())
        : nullptr;
    if (!stream) {
        listing.listable = false;
        return listing;
    }
    const QString prefix = childPrefix(canonicalPath);
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArrayView encodedName(entry->d_name);
        if (encodedName.startsWith('.'))
            continue;
        const EntryType type = entryType(stream, entry);
        if (type == EntryType::Gone)
            continue;
        QString name = QFile::decodeName(encodedName.toByteArray());
        if (!isAscii(encodedName) && QFile::encodeName(name) != encodedName) {
            if (type == EntryType::Directory
                || encodedName.toByteArray().toLower().endsWith(".php"))
                listing.unreachable.append(prefix + name);
            continue;
        }
        if (type == EntryType::Other) {
            if (noteOtherTemplates && name.endsWith(templateSuffix))
                listing.otherTemplates.append(prefix + name);
            continue;
        }
        const bool isDirectory = type == EntryType::Directory;
        if (isDirectory || name.endsWith(QLatin1String(".php"), Qt::CaseInsensitive))
            listing.entries.push_back({ std::move(name), isDirectory });
    }
    ::closedir(stream);
    std::sort(listing.entries.begin(), listing.entries.end(),
        [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.name < b.name; });
    std::sort(listing.unreachable.begin(), listing.unreachable.end());
    return listing;
}

// Lists the whole tree on up to jobs threads, which take directories from
// one queue and put the subdirectories they find on it: listing is mostly
// waiting for the file system. The order of the result and every warning
// come from the sequential walk afterwards, which goes from a directory to
// its subdirectories' listings by their place in the tree (the root's is
// the first) and takes the paths the listing threads made.
std::vector<DirectoryListing> listTree(
    const QString &root, bool noteOtherTemplates, const ExcludePatterns &excluded, const Jobs &jobs)
{
    const QString rootPrefix = childPrefix(root);
    std::vector<DirectoryListing> listings(1);
    std::mutex mutex;
    std::condition_variable queued;
    struct Queued {
        QString path;
        int listing;
    };
    std::vector<Queued> queue { { root, 0 } };
    int listing = 0; // directories taken from the queue and not yet done
    runEach(resolvedJobCount(jobs), jobs, [&](qsizetype) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            queued.wait(lock, [&] { return !queue.empty() || listing == 0; });
            if (queue.empty())
                return; // nothing queued and nothing being listed: done
            const Queued directory = std::move(queue.back());
            queue.pop_back();
            ++listing;
            lock.unlock();
            DirectoryListing result = listDirectory(directory.path, noteOtherTemplates);
            result.path = directory.path;
            lock.lock();
            // Under the lock, as patterns are matched one at a time.
            if (!excluded.isEmpty()) {
                const QString relativePrefix = directory.path == root
                    ? QString()
                    : childPrefix(directory.path.mid(rootPrefix.size()));
                dropExcludedEntries(result, directory.path, relativePrefix, excluded);
            }
            lock.unlock();
            // The names go here, on the thread that made them, and not in
            // one go on the thread that walks the tree.
            const QString prefix = childPrefix(directory.path);
            for (DirectoryEntry &entry : result.entries) {
                entry.path = prefix + entry.name;
                entry.name = QString();
            }
            lock.lock();
            int queuedNow = 0;
            for (DirectoryEntry &entry : result.entries) {
                if (!entry.isDirectory)
                    continue;
                entry.listing = int(listings.size());
                listings.emplace_back();
                queue.push_back({ entry.path, entry.listing });
                ++queuedNow;
            }
            listings[size_t(directory.listing)] = std::move(result);
            --listing;
            // A sleeper for each directory queued, not all of them for
            // each directory listed; all when the tree is done.
            if (listing == 0 && queue.empty())
                queued.notify_all();
            for (int i = 0; i < queuedNow; ++i)
                queued.notify_one();
        }
    });
    return listings;
}

// Depth-first in name order: a directory's files come at its place in the
// parent's order; their paths are moved out of the listings.
// False when some directory or entry could not be read (each is named).
bool walkTree(int index, std::vector<DirectoryListing> &listings, QStringList &files,
    QSet<QString> *otherTemplates)
{
    DirectoryListing &listing = listings[size_t(index)];
    if (!listing.listable) {
        printWarning(QStringLiteral("phrasegrab warning: Cannot list directory '%1'.\n")
                         .arg(QDir::toNativeSeparators(listing.path)));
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
    for (DirectoryEntry &entry : listing.entries) {
        if (entry.isDirectory)
            complete &= walkTree(entry.listing, listings, files, otherTemplates);
        else
            files.append(std::move(entry.path));
    }
    return complete;
}

} // namespace

bool scanSourceTree(const QString &directory, QStringList &files, QSet<QString> *otherTemplates,
    const ExcludePatterns &excluded, const Jobs &jobs)
{
    const QString canonical = canonicalRoot(directory);
    std::vector<DirectoryListing> listings
        = listTree(canonical, otherTemplates != nullptr, excluded, jobs);
    return walkTree(0, listings, files, otherTemplates);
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

namespace {

// The templates of a file list, found by name without a table of strings,
// whose hashing and growth took most of the pairing on one thread: their
// hashes are made on the threads and sorted, and a name is looked up by its
// hash and then compared.
class ListedTemplates {
public:
    ListedTemplates(const QStringList &files, const std::vector<unsigned char> &isTemplate,
        const std::vector<size_t> &hashes)
        : m_files(files)
    {
        for (size_t i = 0; i < isTemplate.size(); ++i) {
            if (isTemplate[i])
                m_byHash.emplace_back(hashes[i], qsizetype(i));
        }
        std::sort(m_byHash.begin(), m_byHash.end());
    }
    bool isEmpty() const { return m_byHash.empty(); }
    // The first place in the list of the template named name, or -1.
    qsizetype find(const QString &name, size_t hash) const
    {
        auto it = std::lower_bound(
            m_byHash.begin(), m_byHash.end(), std::make_pair(hash, qsizetype(-1)));
        for (; it != m_byHash.end() && it->first == hash; ++it) {
            if (m_files.at(it->second) == name)
                return it->second;
        }
        return -1;
    }

private:
    const QStringList &m_files;
    std::vector<std::pair<size_t, qsizetype>> m_byHash;
};

} // namespace

QList<SourcePair> buildSourcePairs(
    const QStringList &sourceFiles, const QSet<QString> *otherTemplates, const Jobs &jobs)
{
    // Each name is tested once, on the threads: three passes over the names
    // of a large tree took longer than pairing them.
    const size_t count = size_t(sourceFiles.size());
    std::vector<unsigned char> isTemplate(count, 0);
    std::vector<size_t> hashes(count, 0);
    runChunks(sourceFiles.size(), jobs, 1024, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            isTemplate[size_t(i)] = sourceFiles.at(i).endsWith(templateSuffix);
            if (isTemplate[size_t(i)])
                hashes[size_t(i)] = textHash(sourceFiles.at(i));
        }
    });
    const ListedTemplates listed(sourceFiles, isTemplate, hashes);
    // listedAt: where the companion stands in the list, or -1.
    auto templateExists = [&](const QString &companion, qsizetype listedAt) {
        if (!otherTemplates)
            return QFileInfo(companion).isFile();
        if (listedAt >= 0)
            return true;
        // A link to a file, say, is a file to read all the same.
        return otherTemplates->contains(companion) && QFileInfo(companion).isFile();
    };

    // A scan that met no template needs no companion names, which would
    // cost thousands of string copies in a large tree. The names are made
    // and looked up for all files at once, the pairs put together in order.
    // A template is claimed by the PHP file whose companion it is; a
    // template named twice in the list goes by its first place.
    const bool noTemplates = otherTemplates && listed.isEmpty() && otherTemplates->isEmpty();
    std::vector<QString> companions(count);
    std::vector<qsizetype> firstPlaces(count, -1);
    if (!noTemplates) {
        runChunks(sourceFiles.size(), jobs, 1024, [&](qsizetype, qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                if (isTemplate[size_t(i)]) {
                    firstPlaces[size_t(i)] = listed.find(sourceFiles.at(i), hashes[size_t(i)]);
                    continue;
                }
                QString companion = companionFileName(sourceFiles.at(i));
                const qsizetype listedAt = listed.find(companion, textHash(companion));
                if (templateExists(companion, listedAt)) {
                    companions[size_t(i)] = std::move(companion);
                    firstPlaces[size_t(i)] = listedAt;
                }
            }
        });
    }
    QList<SourcePair> pairs;
    pairs.reserve(sourceFiles.size());
    std::vector<unsigned char> claimed(count, 0);
    for (qsizetype i = 0; i < sourceFiles.size(); ++i) {
        if (isTemplate[size_t(i)])
            continue;
        if (firstPlaces[size_t(i)] >= 0)
            claimed[size_t(firstPlaces[size_t(i)])] = 1;
        pairs.append({ sourceFiles.at(i), companions[size_t(i)] });
    }
    for (qsizetype i = 0; i < sourceFiles.size(); ++i) {
        if (isTemplate[size_t(i)]
            && !(firstPlaces[size_t(i)] >= 0 && claimed[size_t(firstPlaces[size_t(i)])]))
            pairs.append({ QString(), sourceFiles.at(i) });
    }
    return pairs;
}
