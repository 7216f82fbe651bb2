// SPDX-License-Identifier: Apache-2.0
// Whole-catalogue maintenance: dropping kinds of messages, collapsing
// duplicates and reporting them, absolute location file names, and fitting
// plural translations to the target language.
//
// The operations that change the list work on the catalogue's own list taken
// out of it: while the catalogue still shares the list, the first change would
// copy every message, which costs more than the operation itself on large
// catalogues. A read-only pass first finds out whether anything changes at
// all, so that an untouched catalogue keeps its list and indexes. The list
// goes back with one setMessages call.
#include "catalog/catalog_index.h"
#include "catalog/message_catalog.h"
#include "catalog/plural_rules.h"
#include "catalog/text_hash.h"
#include "catalog/warning_channel.h"
#include "parallel/parallel_work.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The catalogue's messages, unshared: the catalogue is left empty until the
// list goes back through setMessages.
QList<CatalogMessage> takeMessages(MessageCatalog &catalog)
{
    QList<CatalogMessage> messages = catalog.messages();
    catalog.setMessages(QList<CatalogMessage>());
    return messages;
}

// Keeps the messages for which keep() holds, in order; leaves the catalogue
// untouched when nothing goes.
void keepMessages(MessageCatalog &catalog, const std::function<bool(const CatalogMessage &)> &keep)
{
    const QList<CatalogMessage> &current = catalog.messages();
    const auto firstDropped = std::find_if_not(current.cbegin(), current.cend(), keep);
    if (firstDropped == current.cend())
        return;
    const qsizetype start = firstDropped - current.cbegin();
    QList<CatalogMessage> messages = takeMessages(catalog);
    messages.erase(std::remove_if(messages.begin() + start, messages.end(),
                       [&keep](const CatalogMessage &message) { return !keep(message); }),
        messages.end());
    catalog.setMessages(messages);
}

// The four fields that make two messages duplicates. Unlike sameMessage the
// comment always counts, also for messages with an empty source text, so that
// context comments that differ only in their comment are never merged.
bool sameFourFields(const CatalogMessage &a, const CatalogMessage &b)
{
    return a.context() == b.context() && a.sourceText() == b.sourceText()
        && a.comment() == b.comment() && a.extra(pluralSourceKey()) == b.extra(pluralSourceKey());
}

// From the message's identity key, which leaves the comment out only where
// the source text is empty.
size_t fourFieldHash(const CatalogMessage &message, size_t identity)
{
    return message.sourceText().isEmpty() ? textHash(message.comment(), identity) : identity;
}

// For each message the position of the first message with the same four
// fields, or -1 for a first occurrence. An open-addressing table of hashes and
// positions into the list itself: no key is copied, and 16 bytes a slot touch
// far less memory than a hash of copied strings on catalogues of 10^5 messages.
// The hashes come from the identity keys, worked out first on up to jobs
// threads and kept for the lookups by identity (a catalogue read from a file
// is checked, then looked up in); the table is filled in order.
std::vector<int> firstOccurrences(const QList<CatalogMessage> &messages,
    const CatalogIndex &lookups, const Jobs &jobs, bool *anyDuplicate)
{
    const int count = int(messages.size());
    std::vector<size_t> hashes(static_cast<size_t>(count));
    lookups.prepareIdentityKeys(jobs);
    runChunks(count, jobs, 4096, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            hashes[size_t(i)] = fourFieldHash(messages.at(i), lookups.identityKeyAt(int(i)));
    });
    std::vector<int> firstOf(count, -1);
    *anyDuplicate = false;
    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    struct Slot {
        size_t hash = 0;
        int position = -1;
    };
    std::vector<Slot> table(capacity);
    const size_t mask = capacity - 1;
    for (int i = 0; i < count; ++i) {
        const size_t hash = hashes[size_t(i)];
        size_t index = hash & mask;
        while (table[index].position >= 0) {
            const Slot &slot = table[index];
            if (slot.hash == hash && sameFourFields(messages.at(slot.position), messages.at(i))) {
                firstOf[i] = slot.position;
                *anyDuplicate = true;
                break;
            }
            index = (index + 1) & mask;
        }
        if (firstOf[i] < 0)
            table[index] = Slot { hash, i };
    }
    return firstOf;
}

} // namespace

void MessageCatalog::dropObsolete()
{
    keepMessages(*this,
        [](const CatalogMessage &message) { return message.type() != MessageState::Obsolete; });
}

void MessageCatalog::dropContextCommentMarkers()
{
    const QString marker = QStringLiteral("QT_LINGUIST_INTERNAL_CONTEXT_COMMENT");
    keepMessages(
        *this, [&marker](const CatalogMessage &message) { return message.sourceText() != marker; });
}

void MessageCatalog::dropIdenticalTranslations()
{
    keepMessages(*this, [](const CatalogMessage &message) {
        const QStringList &translations = message.translations();
        return !(translations.size() == 1 && translations.first() == message.sourceText());
    });
}

DuplicateSet MessageCatalog::collapseDuplicates(
    QList<DroppedTranslation> *dropped, const Jobs &jobs)
{
    const QList<CatalogMessage> &current = messages();
    const int count = int(current.size());
    bool anyDuplicate = false;
    const std::vector<int> firstOf = firstOccurrences(current, *m_index, jobs, &anyDuplicate);
    if (!anyDuplicate)
        return DuplicateSet();

    // The kept messages keep their keys, which no change below touches.
    std::vector<size_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        keys[size_t(i)] = m_index->identityKeyAt(i);
    QList<CatalogMessage> list = takeMessages(*this);
    // Original positions of the messages that had a duplicate removed, in the
    // order they were first reported.
    std::vector<int> reported;
    std::vector<bool> isReported(count, false);
    for (int i = 0; i < count; ++i) {
        if (firstOf[i] < 0)
            continue;
        const CatalogMessage &duplicate = list.at(i);
        CatalogMessage &first = list[firstOf[i]];
        if (first.isUtf8() != duplicate.isUtf8() && !first.isAlsoNonUtf8()) {
            // The two differ only in their marking; the first now stands for both.
            first.setUtf8(true);
            first.setAlsoNonUtf8(true);
        } else if (!isReported[firstOf[i]]) {
            isReported[firstOf[i]] = true;
            reported.push_back(firstOf[i]);
        }
        if (!first.hasTranslation() && duplicate.hasTranslation())
            first.setTranslations(duplicate.translations());
        else if (dropped && duplicate.hasTranslation()
            && duplicate.translations() != first.translations())
            dropped->append({ duplicate, first.translations() });
    }

    // Close the gaps; newPosition maps original positions of kept messages.
    std::vector<int> newPosition(count, -1);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (firstOf[i] >= 0)
            continue;
        if (kept != i) {
            list[kept] = std::move(list[i]);
            keys[size_t(kept)] = keys[size_t(i)];
        }
        newPosition[i] = kept++;
    }
    list.resize(kept);
    keys.resize(size_t(kept));
    m_index->setMessages(list, std::move(keys));

    // Point into the stored list only after the last change to it.
    DuplicateSet duplicates;
    duplicates.reserve(qsizetype(reported.size()));
    const QList<CatalogMessage> &stored = messages();
    for (int position : reported)
        duplicates.append(&stored.at(newPosition[position]));
    return duplicates;
}

void MessageCatalog::warnDuplicates(
    const QString &fileName, const DuplicateSet &duplicates, bool verbose)
{
    if (duplicates.isEmpty())
        return;
    if (!verbose) {
        printWarning(QStringLiteral("Warning: dropping duplicate messages in '%1'\n"
                                    "(try -verbose for more info).")
                         .arg(fileName));
        return;
    }
    printWarning(QStringLiteral("Warning: dropping duplicate messages in '%1':").arg(fileName));
    for (const CatalogMessage *message : duplicates) {
        // One arg() call for both, so that a "%2" inside the context stays text.
        printWarning(QStringLiteral("\n* Context: %1\n* Source: %2")
                         .arg(message->context(), message->sourceText()));
        if (!message->comment().isEmpty())
            printWarning(QStringLiteral("* Comment: %1").arg(message->comment()));
    }
    printWarning(QString());
}

void MessageCatalog::absolutizeLocations(const QDir &directory, DotSegments dots, const Jobs &jobs)
{
    QString base = directory.absolutePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');

    // Many messages share a file; deciding each name once (in each part of
    // the catalogue that a thread takes) also lets the rewritten messages
    // share one string per file there.
    using NewNames = QHash<QString, QString>;
    const auto newName = [&base, dots](NewNames &newNames, const QString &name) -> const QString & {
        auto it = newNames.constFind(name);
        if (it == newNames.constEnd()) {
            QString result = QFileInfo(name).isRelative() ? base + name : name;
            if (dots == DotSegments::Folded && result.contains(QLatin1String("/.")))
                result = QDir::cleanPath(result);
            it = newNames.insert(name, result);
        }
        return *it;
    };
    // Rewriting a message whose names all stay would give it back
    // unchanged, so only messages with a name that changes are touched.
    const auto needsRewrite = [&newName](NewNames &newNames, const CatalogMessage &message) {
        if (!message.fileName().isEmpty()
            && newName(newNames, message.fileName()) != message.fileName())
            return true;
        for (const SourceLocation &location : message.extraLocations()) {
            if (newName(newNames, location.fileName) != location.fileName)
                return true;
        }
        return false;
    };

    const QList<CatalogMessage> &current = messages();
    NewNames firstNames;
    const auto first = std::find_if(current.cbegin(), current.cend(),
        [&](const CatalogMessage &message) { return needsRewrite(firstNames, message); });
    if (first == current.cend())
        return;
    const qsizetype start = first - current.cbegin();
    // Only locations change, so the lookups by identity stay.
    m_index->changeLocations([&](CatalogMessage *slots, qsizetype count) {
        runChunks(count - start, jobs, 1024, [&](qsizetype, qsizetype from, qsizetype to) {
            NewNames newNames;
            SourceLocationList locations;
            for (qsizetype i = start + from; i < start + to; ++i) {
                CatalogMessage &message = slots[i];
                if (!needsRewrite(newNames, message))
                    continue;
                // No new name is empty, so the first location stays the
                // primary one.
                locations.clear();
                if (!message.fileName().isEmpty())
                    locations.append(
                        { newName(newNames, message.fileName()), message.lineNumber() });
                for (const SourceLocation &location : message.extraLocations())
                    locations.append({ newName(newNames, location.fileName), location.lineNumber });
                message.setLocations(locations);
            }
        });
    });
}

void MessageCatalog::splitLanguageCode(
    const QString &code, QLocale::Language *language, QLocale::Territory *country)
{
    const qsizetype underscore = code.indexOf(QLatin1Char('_'));
    const QLocale locale(code);
    *language = locale.language();
    *country = underscore >= 0 ? locale.territory() : QLocale::AnyTerritory;
    if (*language != QLocale::C)
        return;

    // Qt lacks locale data for some languages it has a code for (Aymara,
    // Samoan, ...): the locale comes out as C, yet the code names a language
    // that has a row in the plural table.
    const QString languagePart = underscore >= 0 ? code.left(underscore) : code;
    const QLocale::Language named
        = languagePart.isEmpty() ? QLocale::AnyLanguage : QLocale::codeToLanguage(languagePart);
    if (named == QLocale::AnyLanguage || named == QLocale::C) {
        *language = QLocale::C;
        *country = QLocale::AnyTerritory;
        return;
    }
    *language = named;
    *country = underscore >= 0 ? QLocale::codeToTerritory(code.mid(underscore + 1))
                               : QLocale::AnyTerritory;
}

QStringList MessageCatalog::translationsFittedTo(
    const CatalogMessage &message, QLocale::Language language, QLocale::Territory country)
{
    QStringList translations = message.translations();
    int count = 1;
    if (message.isPlural() && language != QLocale::C) {
        QStringList forms;
        if (findPluralForms(language, country, &forms))
            count = int(forms.size());
    }
    while (translations.size() > count)
        translations.removeLast();
    while (translations.size() < count)
        translations.append(QString());
    return translations;
}

QStringList MessageCatalog::fitTranslationsNotingCuts(
    const CatalogMessage &message, CatalogIoOptions &options, bool *result) const
{
    QLocale::Language language;
    QLocale::Territory country;
    splitLanguageCode(targetLanguage(), &language, &country);
    QStringList translations = translationsFittedTo(message, language, country);
    if (message.translations().size() > translations.size() && result) {
        options.addDiagnostic(QStringLiteral(
            "Removed plural forms as the target language has less forms.\n"
            "If this sounds wrong, possibly the target language is not set or recognized.\n"));
        *result = false;
    }
    return translations;
}
