// Source tree scan, template pairing and extraction.
#include "update-tool/source_scan.h"

#include "catalog/warning_channel.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>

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
    QStringList otherTemplates; // paths of links and system entries named "*.html.php"
};

QString childPrefix(const QString &directory)
{
    return directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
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
    std::sort(listing.entries.begin(), listing.entries.end(),
        [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.name < b.name; });
    return listing;
}

// Lists the whole tree, one level of directories at a time, spread over a
// few threads: listing is mostly waiting for the file system. The order of
// the result and every warning come from the sequential walk afterwards.
QHash<QString, DirectoryListing> listTree(const QString &root, bool noteOtherTemplates)
{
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
            const QString prefix = childPrefix(level.at(i));
            for (const DirectoryEntry &entry : results[size_t(i)].entries) {
                if (entry.isDirectory)
                    nextLevel.append(prefix + entry.name);
            }
            listings.insert(level.at(i), std::move(results[size_t(i)]));
        }
        level = std::move(nextLevel);
    }
    return listings;
}

// Depth-first in name order: a directory's files come at its place in the
// parent's order.
void walkTree(const QString &canonicalPath, const QHash<QString, DirectoryListing> &listings,
    QStringList &files, QSet<QString> *otherTemplates)
{
    const DirectoryListing &listing = *listings.constFind(canonicalPath);
    if (!listing.listable) {
        printWarning(QStringLiteral("phrasegrab warning: Cannot list directory '%1'.\n")
                         .arg(QDir::toNativeSeparators(canonicalPath)));
        return;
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
            walkTree(prefix + entry.name, listings, files, otherTemplates);
        else
            files.append(prefix + entry.name);
    }
}

struct IdentityKey {
    QString context;
    QString sourceText;
    QString pluralSource;
    QString comment; // empty when the source text is empty (see sameMessage)

    explicit IdentityKey(const CatalogMessage &message)
        : context(message.context())
        , sourceText(message.sourceText())
        , pluralSource(message.extra(QLatin1String(PluralSourceExtraKey)))
        , comment(message.sourceText().isEmpty() ? QString() : message.comment())
    {
    }
    friend bool operator==(const IdentityKey &a, const IdentityKey &b)
    {
        return a.sourceText == b.sourceText && a.context == b.context && a.comment == b.comment
            && a.pluralSource == b.pluralSource;
    }
};

size_t qHash(const IdentityKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.context, key.sourceText, key.pluralSource, key.comment);
}

// SourceLocation as a hash key of this file's own.
struct LocationKey {
    SourceLocation location;
    friend bool operator==(const LocationKey &a, const LocationKey &b)
    {
        return a.location == b.location;
    }
};

size_t qHash(const LocationKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.location.fileName, key.location.lineNumber);
}

// Gathers the messages of all pairs with the outcome of calling addOrMerge
// for every occurrence in reading order. A common text occurs in thousands of
// places, and addOrMerge on the catalogue costs time in proportion to the
// locations a message already has; here identities and each message's
// locations are hashed, so every occurrence costs about the same.
class ExtractedMessages {
public:
    // message is what one pair gave: its occurrences merged already, so it
    // may carry several locations and joined extracted comments.
    void merge(const CatalogMessage &message)
    {
        const IdentityKey key(message);
        const auto it = m_positions.constFind(key);
        if (it == m_positions.constEnd()) {
            m_positions.insert(key, int(m_entries.size()));
            Entry entry;
            entry.message = message;
            entry.addLocationsOf(message);
            m_entries.push_back(std::move(entry));
            return;
        }
        Entry &entry = m_entries[size_t(*it)];
        entry.addLocationsOf(message);
        if (!message.extraComment().isEmpty()) {
            const QString &stored = entry.message.extraComment();
            entry.message.setExtraComment(stored.isEmpty()
                    ? message.extraComment()
                    : stored + QLatin1String("\n----------\n") + message.extraComment());
        }
        if (message.isUtf8() != entry.message.isUtf8() || message.isAlsoNonUtf8()) {
            entry.message.setUtf8(true);
            entry.message.setAlsoNonUtf8(true);
        }
    }

    QList<CatalogMessage> takeMessages()
    {
        QList<CatalogMessage> messages;
        messages.reserve(qsizetype(m_entries.size()));
        for (Entry &entry : m_entries) {
            entry.message.setLocations(entry.locations);
            messages.append(std::move(entry.message));
        }
        m_entries.clear();
        m_positions.clear();
        return messages;
    }

private:
    struct Entry {
        CatalogMessage message;
        SourceLocationList locations; // the primary one first
        // Filled once a message has many locations; short lists are searched.
        QSet<LocationKey> seen;

        // addLocationOnce for each location of the message, primary first.
        void addLocationsOf(const CatalogMessage &message)
        {
            if (!message.fileName().isEmpty())
                addLocationOnce({ message.fileName(), message.lineNumber() });
            for (const SourceLocation &location : message.extraLocations())
                addLocationOnce(location);
        }

        // CatalogMessage::addLocationOnce, with a hashed membership test for
        // long lists.
        void addLocationOnce(const SourceLocation &location)
        {
            if (locations.isEmpty()) {
                locations.append(location);
                return;
            }
            if (locations.first().fileName.isEmpty()) {
                if (!seen.isEmpty()) {
                    seen.remove({ locations.first() });
                    seen.insert({ location });
                }
                locations.first() = location;
                return;
            }
            if (seen.isEmpty()) {
                if (locations.contains(location))
                    return;
                locations.append(location);
                if (locations.size() > 16) {
                    for (const SourceLocation &known : std::as_const(locations))
                        seen.insert({ known });
                }
                return;
            }
            if (seen.contains({ location }))
                return;
            seen.insert({ location });
            locations.append(location);
        }
    };

    QHash<IdentityKey, int> m_positions;
    // A deque, so that growing never moves the entries.
    std::deque<Entry> m_entries;
};

} // namespace

void scanSourceTree(const QString &directory, QStringList &files, QSet<QString> *otherTemplates)
{
    QString canonical = QFileInfo(directory).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(directory).absoluteFilePath();
    canonical.replace(QLatin1Char('\\'), QLatin1Char('/'));
    walkTree(canonical, listTree(canonical, otherTemplates != nullptr), files, otherTemplates);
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

void extractSources(
    const QList<SourcePair> &pairs, MessageCatalog &extracted, CatalogIoOptions &options)
{
    const QString format = QStringLiteral("php");
    ExtractedMessages gathered;
    for (const CatalogMessage &message : extracted.messages())
        gathered.merge(message);
    for (const SourcePair &pair : pairs) {
        options.fallbackContext.clear();
        // A pair is read into a catalogue of its own, which stays small, and
        // then merged into the whole.
        MessageCatalog pairCatalog;
        if (!pair.phpFile.isEmpty())
            pairCatalog.load(pair.phpFile, options, format);
        if (!pair.templateFile.isEmpty())
            pairCatalog.load(pair.templateFile, options, format);
        for (const CatalogMessage &message : pairCatalog.messages())
            gathered.merge(message);
        if (pairCatalog.codecName() != extracted.codecName())
            extracted.selectCodec(pairCatalog.codecName());
    }
    extracted.setMessages(gathered.takeMessages());
    const QString diagnostics = options.diagnosticText();
    if (!diagnostics.isEmpty())
        printWarning(diagnostics);
}
