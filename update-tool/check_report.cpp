// SPDX-License-Identifier: Apache-2.0
// The line of phrasegrab -check and the locations-only test.
#include "update-tool/check_report.h"

#include "catalog/catalog_file_save.h"

#include <QStringList>

// Supplies the wording and one of the decisions of a check run. checkLine turns the counts of an
// update into a single sentence, and onlyLocationsChange finds out through a dry run of the save
// whether anything besides locations differs. The two functions share no state.
QString checkLine(const QString &displayName, const CheckCounts &counts)
{
    const MergeCounts &merge = counts.merge;
    QStringList parts;
    // Leaves out kinds with a zero count. With merge.added 3 and merge.similar 1 the line reads "2
    // added, 1 adapted by similar text", so no message is counted twice.
    const auto add = [&parts](int count, const char *what) {
        if (count != 0)
            parts.append(QString::number(count) + QLatin1Char(' ') + QLatin1String(what));
    };
    // MergeCounts::added also holds the messages adapted to a changed text.
    add(merge.added - merge.similar, "added");
    // Gives way to the next count: obsoleted 1 with removedObsolete 2 prints just "2 obsolete
    // removed".
    add(counts.removedObsolete == 0 ? merge.obsoleted : 0, "made obsolete");
    add(counts.removedObsolete, "obsolete removed");
    add(merge.changed, "changed");
    add(merge.similar, "adapted by similar text");
    add(merge.sameText, "adapted by same text");
    add(merge.number, "adapted by number");
    add(counts.locationsWritten ? merge.moved : 0, "with moved locations");
    const QString what = parts.isEmpty()
        ? QStringLiteral("no message changes, the file would be rewritten")
        : parts.join(QLatin1String(", "));
    return QStringLiteral("phrasegrab check: '%1' would change: %2.\n").arg(displayName, what);
}

bool onlyLocationsChange(const MessageCatalog &existing, const MessageCatalog &merged,
    const QString &fileName, CatalogIoOptions &options, const SaveRequest &request)
{
    // Works on a copy, so the merged catalogue of the caller keeps its new locations.
    MessageCatalog withOldLocations = merged;
    for (int i = 0; i < withOldLocations.messageCount(); ++i) {
        CatalogMessage message = withOldLocations.messageAt(i);
        const int before = existing.indexOf(message);
        // A message the existing catalogue lacks is a change beyond locations, so the dry run can
        // be spared.
        if (before < 0)
            return false;
        message.setLocationsOf(existing.messageAt(before));
        withOldLocations.replaceMessage(i, message);
    }
    SaveOutcome outcome = SaveOutcome::Failed;
    // Differs from the caller's request in dryRun alone, so the comparison follows the same save
    // settings as the real save.
    SaveRequest dryRun = request;
    dryRun.dryRun = true;
    return saveCatalogFile(
               withOldLocations, fileName, options, QStringLiteral("auto"), dryRun, &outcome)
        && outcome != SaveOutcome::WouldChange;
}
