// SPDX-License-Identifier: Apache-2.0
// The rule of which messages the compiled translation files hold.
#include "formats/phm/compiled_message_selection.h"

#include "catalog/catalog_io_options.h"
#include "catalog/catalog_message.h"
#include "catalog/message_catalog.h"
#include "formats/phm/phm_settings.h"

// A finished message is chosen before its translations are looked at, so one with an empty
// translation is still written.
CompiledMessageChoice chooseCompiledMessage(const CatalogMessage &message, bool skipUnfinished)
{
    switch (message.type()) {
    case MessageState::Obsolete:
        return CompiledMessageChoice::LeftOut;
    case MessageState::Finished:
        return CompiledMessageChoice::WrittenFinished;
    case MessageState::Unfinished:
        break;
    }
    // Tested before skipUnfinished, so an untranslated message counts as ignored under either
    // setting. Only the first form decides: the forms "" and "x" give Ignored. The isEmpty test
    // must come first, as first() needs a non-empty list.
    if (message.translations().isEmpty() || message.translations().first().isEmpty())
        return CompiledMessageChoice::Ignored;
    return skipUnfinished ? CompiledMessageChoice::LeftOut
                          : CompiledMessageChoice::WrittenUnfinished;
}

void CompiledMessageCounts::add(CompiledMessageChoice choice)
{
    switch (choice) {
    case CompiledMessageChoice::WrittenFinished:
        ++finished;
        break;
    case CompiledMessageChoice::WrittenUnfinished:
        ++unfinished;
        break;
    case CompiledMessageChoice::Ignored:
        ++ignored;
        break;
    // Counted nowhere, so the three counts can add up to less than the number of messages.
    case CompiledMessageChoice::LeftOut:
        break;
    }
}

// Goes through the same choice as the PHM writer's selection, so both agree for the same
// skipUnfinished.
CompiledMessageCounts countCompiledMessages(const MessageCatalog &catalog, bool skipUnfinished)
{
    CompiledMessageCounts counts;
    for (const CatalogMessage &message : catalog.messages())
        counts.add(chooseCompiledMessage(message, skipUnfinished));
    return counts;
}

void reportCompiledMessages(const CompiledMessageCounts &counts, CatalogIoOptions &options)
{
    if (!options.formatSettings<PhmSettings>().verbose)
        return;
    // With 3 finished, 2 unfinished and 1 ignored, this line says 5 (3 and 2), and the next one
    // says 1.
    options.addDiagnostic(
        QStringLiteral("    Generated %1 translation(s) (%2 finished and %3 unfinished)\n")
            .arg(counts.finished + counts.unfinished)
            .arg(counts.finished)
            .arg(counts.unfinished));
    if (counts.ignored != 0) {
        options.addDiagnostic(
            QStringLiteral("    Ignored %1 untranslated source text(s)\n").arg(counts.ignored));
    }
}
