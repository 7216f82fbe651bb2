// The per-file update flow of phrasegrab.
#include "update-tool/refresh_ts_files.h"

#include "catalog/warning_channel.h"
#include "update-tool/merge_extracted.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

const QString autoFormat = QStringLiteral("auto");

// The catalogue as read, or started empty; false after printing why a file
// that exists could not be read.
bool loadExisting(const QString &fileName, MessageCatalog &catalog, CatalogIoOptions &options,
    const QString &sourceLanguage, const QString &targetLanguage)
{
    if (!QFileInfo::exists(fileName)) {
        if (!targetLanguage.isEmpty())
            catalog.setTargetLanguage(targetLanguage);
        if (!sourceLanguage.isEmpty())
            catalog.setSourceLanguage(sourceLanguage);
        return true;
    }
    if (!catalog.load(fileName, options, autoFormat)) {
        printWarning(options.diagnosticText());
        return false;
    }
    catalog.collapseDuplicates();
    options.clearDiagnostics();
    // An existing file keeps its languages; the command line only warns.
    if (!targetLanguage.isEmpty() && targetLanguage != catalog.targetLanguage())
        printWarning(QStringLiteral("phrasegrab warning: Specified target language '%1' disagrees "
                                    "with existing file's language '%2'. Ignoring.")
                         .arg(targetLanguage, catalog.targetLanguage()));
    if (!sourceLanguage.isEmpty() && sourceLanguage != catalog.sourceLanguage())
        printWarning(QStringLiteral("phrasegrab warning: Specified source language '%1' disagrees "
                                    "with existing file's language '%2'. Ignoring.")
                         .arg(sourceLanguage, catalog.sourceLanguage()));
    return true;
}

// Makes every relative location file name absolute against the directory,
// as MessageCatalog::absolutizeLocations does, and then folds "." and ".."
// segments, which it keeps: a TS file beside the source tree ("../src/a.php")
// would otherwise never name a file the way the scan does, and the
// similar-text test and the placement by line, which compare names exactly,
// would silently fail for every message. Done in one pass over the messages.
void absolutizeAndFoldLocations(MessageCatalog &catalog, const QString &directory)
{
    QString base = directory;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Many messages share a file: each name is worked out once, and the
    // messages then share one string per file.
    QHash<QString, QString> newNames;
    auto newName = [&](const QString &name) -> const QString & {
        auto it = newNames.constFind(name);
        if (it == newNames.constEnd()) {
            QString result = QFileInfo(name).isRelative() ? base + name : name;
            if (result.contains(QLatin1String("/.")))
                result = QDir::cleanPath(result);
            it = newNames.insert(name, result);
        }
        return *it;
    };
    QList<CatalogMessage> messages = catalog.messages();
    bool changed = false;
    for (CatalogMessage &message : messages) {
        SourceLocationList locations = message.allLocations();
        bool renamed = false;
        for (SourceLocation &location : locations) {
            const QString &name = newName(location.fileName);
            if (name != location.fileName) {
                location.fileName = name;
                renamed = true;
            }
        }
        if (renamed) {
            message.setLocations(locations);
            changed = true;
        }
    }
    if (changed)
        catalog.setMessages(messages);
}

void settleLocationStyle(MessageCatalog &catalog, UpdateFlags flags)
{
    if (flags.testFlag(UpdateFlag::LocationsNone))
        catalog.setLocationStyle(LocationStyle::Omitted);
    else if (flags.testFlag(UpdateFlag::LocationsRelative))
        catalog.setLocationStyle(LocationStyle::Relative);
    else if (flags.testFlag(UpdateFlag::LocationsAbsolute))
        catalog.setLocationStyle(LocationStyle::Absolute);
}

} // namespace

bool refreshTsFiles(const MessageCatalog &extracted, const QStringList &tsFiles,
    const QString &sourceLanguage, const QString &targetLanguage, UpdateFlags flags,
    bool *anyWouldChange)
{
    bool failed = false;
    const bool checkOnly = flags.testFlag(UpdateFlag::CheckOnly);
    QString report;
    const bool verbose = flags.testFlag(UpdateFlag::Verbose);
    for (const QString &fileName : tsFiles) {
        MessageCatalog catalog;
        CatalogIoOptions options;
        options.sortByContext = !flags.testFlag(UpdateFlag::NoContextSort);
        const QString displayName = QDir::current().relativeFilePath(fileName);

        // Taken before the file is read: an edit made while the update runs
        // then shows as a different file when it is to be replaced.
        SaveGuard guard;
        guard.expectedIdentity = fileIdentity(fileName);
        guard.checkOnly = checkOnly;
        if (!loadExisting(fileName, catalog, options, sourceLanguage, targetLanguage)) {
            failed = true;
            continue;
        }
        const QFileInfo fileInfo(fileName);
        absolutizeAndFoldLocations(catalog, fileInfo.absolutePath());
        settleLocationStyle(catalog, flags);
        if (verbose)
            printWarning(QStringLiteral("Updating '%1'...\n").arg(displayName));

        // A file without locations keeps none, but only that file: taking the
        // setting over to the next files of the run would strip their
        // locations just because of the order of the names.
        UpdateFlags fileFlags = flags;
        if (catalog.locationStyle() == LocationStyle::Omitted)
            fileFlags |= UpdateFlag::LocationsNone;

        MessageCatalog merged = mergeExtracted(catalog, extracted, fileFlags, report);
        if (verbose && !report.isEmpty()) {
            printWarning(report);
            report.clear();
        }
        if (flags.testFlag(UpdateFlag::DropObsolete))
            merged.dropObsolete();
        merged.dropContextCommentMarkers();
        SaveOutcome outcome = SaveOutcome::Failed;
        if (!merged.save(fileName, options, autoFormat, guard, &outcome)) {
            printWarning(options.diagnosticText());
            failed = true;
        }
        if (outcome == SaveOutcome::WouldChange) {
            printWarning(QStringLiteral("phrasegrab check: '%1' would change.\n").arg(displayName));
            if (anyWouldChange)
                *anyWouldChange = true;
        }
    }
    return failed;
}
