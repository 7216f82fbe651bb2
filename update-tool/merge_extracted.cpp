// SPDX-License-Identifier: Apache-2.0
// The two passes of the merge, the heuristics and the report.
#include "update-tool/merge_extracted.h"

#include "catalog/fresh_message_list.h"
#include "parallel/parallel_work.h"
#include "update-tool/merge_heuristics.h"
#include "update-tool/similarity.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

void takeExtractedFields(CatalogMessage &message, const CatalogMessage &extracted)
{
    message.setLocationsOf(extracted);
    message.setPlural(extracted.isPlural());
    message.setUtf8(extracted.isUtf8());
    message.setExtraComment(extracted.extraComment());
}

// Counts a message found again by what the merge changed in it.
void countChanges(const CatalogMessage &before, const CatalogMessage &after, MergeCounts &counts)
{
    if (before.type() != after.type() || before.isPlural() != after.isPlural()
        || before.isUtf8() != after.isUtf8() || before.extraComment() != after.extraComment()
        || before.comment() != after.comment())
        ++counts.changed;
    else if (!sameLocations(before, after))
        ++counts.moved;
}

void makeObsolete(CatalogMessage &message, MergeCounts &counts)
{
    if (message.type() != MessageState::Obsolete)
        ++counts.obsoleted;
    message.setType(MessageState::Obsolete);
    message.setLocations(SourceLocationList());
}

// An extracted message that an existing message's text may have been
// changed into, with how similar the two texts are.
struct ChangedText {
    int index;
    int score;
};

// The extracted messages that share a location with the existing message
// (same context and comment) and have a text that no existing message has,
// in catalogue order, with their similarity. Reads the catalogues only, so
// that the candidates of many messages can be found at once.
std::vector<ChangedText> changedTextCandidates(
    const CatalogMessage &message, const MessageCatalog &existing, const MessageCatalog &extracted)
{
    std::vector<ChangedText> candidates;
    const QList<int> atSamePlace = extracted.indexesByLocations(
        message.context(), message.comment(), message.allLocations());
    for (const int index : atSamePlace) {
        const CatalogMessage &candidate = extracted.messageAt(index);
        if (candidate.sourceText().isEmpty()
            || existing.contains(candidate.context(), candidate.sourceText(), candidate.comment()))
            continue;
        candidates.push_back(
            { index, similarityScore(candidate.sourceText(), message.sourceText()) });
    }
    return candidates;
}

// The position in the extracted catalogue of the message whose text the
// existing message's text was changed into, or -1: among the candidates,
// those that no other existing message took already; the most similar one,
// the first of equals, and only when it is similar enough. Two calls on one
// line are told apart this way.
int changedTextAtSamePlace(
    const std::vector<ChangedText> &candidates, const std::vector<bool> &taken)
{
    int best = -1;
    int bestScore = 0;
    for (const ChangedText &candidate : candidates) {
        if (taken[size_t(candidate.index)])
            continue;
        if (best < 0 || candidate.score > bestScore) {
            best = candidate.index;
            bestScore = candidate.score;
        }
    }
    return best >= 0 && bestScore >= similarityThreshold ? best : -1;
}

// The existing message in its new state, counted, when lookups in the
// extracted catalogue decide it; false when only the similar-text test can,
// which depends on the messages before it (see adaptedExisting). found is
// the position of the extracted message of the same texts, or -1; identity
// is the existing message's identity key. Reads the catalogues only, so that
// many messages can be merged at once.
bool mergedByLookup(const CatalogMessage &existingMessage, size_t identity,
    const MessageCatalog &extracted, UpdateFlags flags, MergeCounts &counts,
    CatalogMessage &message, int &found)
{
    found = -1;
    message = existingMessage;
    if (message.sourceText().isEmpty()) {
        // The message stands for its context; it takes the context's current comment.
        bool hasComment = false;
        const CatalogMessage contextComment
            = extracted.findContextComment(message.context(), &hasComment);
        if (hasComment)
            message.setComment(contextComment.comment());
        message.setType(MessageState::Finished);
        countChanges(existingMessage, message, counts);
        return true;
    }

    // Without a plural source text the message's own identity is that of
    // its three texts, and its key is known from the existing catalogue.
    found = existingMessage.extra(pluralSourceKey()).isEmpty()
        ? extracted.indexOf(existingMessage, identity)
        : extracted.indexOf(message.context(), message.sourceText(), message.comment());
    if (found >= 0) {
        const CatalogMessage &same = extracted.messageAt(found);
        switch (message.type()) {
        case MessageState::Unfinished:
            ++counts.known;
            break;
        case MessageState::Obsolete:
            message.setType(MessageState::Unfinished);
            ++counts.added;
            break;
        default:
            // An approved translation no longer fits when the plural form changed.
            if (message.isPlural() != same.isPlural())
                message.setType(MessageState::Unfinished);
            else
                message.setType(MessageState::Finished);
            ++counts.known;
            break;
        }
        takeExtractedFields(message, same);
        if (existingMessage.type() != MessageState::Obsolete)
            countChanges(existingMessage, message, counts);
        return true;
    }

    if (!flags.testFlag(UpdateFlag::SimilarText)) {
        makeObsolete(message, counts);
        return true;
    }
    return false;
}

// The existing message that no lookup found, adapted to a changed text at its
// place or made obsolete, counted. taken marks the extracted messages that
// existing messages were adapted to; the messages come here in catalogue
// order, so that the first one takes a text.
CatalogMessage adaptedExisting(const CatalogMessage &existingMessage,
    const std::vector<ChangedText> &candidates, const MessageCatalog &extracted,
    MergeCounts &counts, std::vector<bool> &taken)
{
    CatalogMessage message = existingMessage;
    const int changed = changedTextAtSamePlace(candidates, taken);
    if (changed < 0) {
        makeObsolete(message, counts);
        return message;
    }
    taken[size_t(changed)] = true;
    const CatalogMessage &atSamePlace = extracted.messageAt(changed);

    // The source text changed in place: keep the translation for review.
    message.setType(MessageState::Unfinished);
    ++counts.similar;
    ++counts.added;
    message.setOldSourceText(message.sourceText());
    message.setSourceText(atSamePlace.sourceText());
    const QString pluralSource = message.extra(pluralSourceKey());
    if (!pluralSource.isEmpty()) {
        message.setExtra(QStringLiteral("po-old_msgid_plural"), pluralSource);
        message.removeExtra(pluralSourceKey());
    }
    takeExtractedFields(message, atSamePlace);
    return message;
}

// True when pass 1 already holds the extracted message, or an existing
// message that was adapted to it. found says that pass 1's lookups found
// the message for an existing one, which spares most messages the lookup
// the other way round.
bool coveredByExisting(
    const CatalogMessage &message, bool found, bool taken, const MessageCatalog &existing)
{
    if (message.sourceText().isEmpty())
        return existing.hasContextComment(message.context());
    return found || taken
        || existing.contains(message.context(), message.sourceText(), message.comment());
}

void appendReport(QString &report, const MergeCounts &counts, int numberCount, int sameTextCount,
    UpdateFlags flags)
{
    report += QStringLiteral("    Found %1 source text(s) (%2 new and %3 already existing)\n")
                  .arg(counts.added + counts.known)
                  .arg(counts.added)
                  .arg(counts.known);
    if (counts.obsoleted != 0) {
        if (flags.testFlag(UpdateFlag::DropObsolete))
            report += QStringLiteral("    Removed %1 obsolete entries\n").arg(counts.obsoleted);
        else
            report += QStringLiteral("    Kept %1 obsolete entries\n").arg(counts.obsoleted);
    }
    if (numberCount != 0)
        report
            += QStringLiteral("    Number heuristic provided %1 translation(s)\n").arg(numberCount);
    if (sameTextCount != 0)
        report += QStringLiteral("    Same-text heuristic provided %1 translation(s)\n")
                      .arg(sameTextCount);
    if (counts.similar != 0)
        report += QStringLiteral("    Similar-text heuristic provided %1 translation(s)\n")
                      .arg(counts.similar);
}

// Adds the counts of one part of a pass to the total.
void addCounts(MergeCounts &total, const MergeCounts &part)
{
    total.added += part.added;
    total.known += part.known;
    total.obsoleted += part.obsoleted;
    total.similar += part.similar;
    total.sameText += part.sameText;
    total.number += part.number;
    total.changed += part.changed;
    total.moved += part.moved;
}

// Runs work(i, counts) for every i in [0, count) in chunks on up to jobs
// threads, each chunk with counts of its own, added to total at the end.
template <typename Work>
void runInChunks(qsizetype count, const Jobs &jobs, MergeCounts &total, const Work &work,
    const std::function<void()> &alongside = {})
{
    constexpr qsizetype leastChunk = 512;
    std::vector<MergeCounts> chunkCounts(static_cast<size_t>(chunkCount(count, jobs, leastChunk)));
    runChunks(
        count, jobs, leastChunk,
        [&](qsizetype chunk, qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i)
                work(i, chunkCounts[size_t(chunk)]);
        },
        alongside);
    for (const MergeCounts &part : chunkCounts)
        addCounts(total, part);
}

} // namespace

MessageCatalog mergeExtracted(const MessageCatalog &existing, const MessageCatalog &extracted,
    UpdateFlags flags, QString &report)
{
    return mergeExtracted(existing, extracted, flags, report, nullptr, 1);
}

MessageCatalog mergeExtracted(const MessageCatalog &existing, const MessageCatalog &extracted,
    UpdateFlags flags, QString &report, MergeCounts *countsOut, const Jobs &jobs)
{
    MessageCatalog merged;
    merged.setTargetLanguage(existing.targetLanguage());
    merged.setSourceLanguage(existing.sourceLanguage());
    merged.setLocationStyle(existing.locationStyle());
    merged.selectCodec(existing.codecName());
    // File-level extras are translators' data too; a fresh catalogue would drop them.
    merged.setExtras(existing.extras());

    // Both catalogues are only read from here on, by several threads at
    // once while the lookups run.
    existing.prepareLookups();
    extracted.prepareLookups();
    const QList<CatalogMessage> &existingMessages = existing.messages();
    const QList<CatalogMessage> &extractedMessages = extracted.messages();

    // Pass 1: the existing messages that lookups decide, on all threads,
    // then the others in order.
    MergeCounts counts;
    // Pass 2 adds at most every extracted message.
    QList<CatalogMessage> mergedMessages;
    makeFreshMessageList(mergedMessages, existingMessages.size(), jobs, extractedMessages.size());
    CatalogMessage *const mergedSlots = mergedMessages.data();
    // Bytes, not the bits of a std::vector<bool>: threads write neighbours.
    std::vector<unsigned char> byLookup(size_t(existingMessages.size()), 0);
    std::vector<int> foundAt(size_t(existingMessages.size()), -1);
    // The similar-text test looks the messages that lookups miss up by
    // location; that index is built beside the lookups.
    std::function<void()> buildLocationIndex;
    if (flags.testFlag(UpdateFlag::SimilarText))
        buildLocationIndex = [&extracted, jobs] { extracted.prepareLocationLookups(jobs); };
    runInChunks(
        existingMessages.size(), jobs, counts,
        [&](qsizetype i, MergeCounts &chunkCounts) {
            byLookup[size_t(i)]
                = mergedByLookup(existingMessages.at(i), existing.identityKeyAt(int(i)), extracted,
                    flags, chunkCounts, mergedSlots[i], foundAt[size_t(i)]);
        },
        buildLocationIndex);
    // Their candidates and similarities are found on all threads; which
    // candidate each takes depends on the messages before it.
    std::vector<std::vector<ChangedText>> candidates(size_t(existingMessages.size()));
    runInChunks(existingMessages.size(), jobs, counts, [&](qsizetype i, MergeCounts &) {
        if (!byLookup[size_t(i)])
            candidates[size_t(i)]
                = changedTextCandidates(existingMessages.at(i), existing, extracted);
    });
    std::vector<bool> taken(size_t(extracted.messageCount()), false);
    for (qsizetype i = 0; i < existingMessages.size(); ++i) {
        if (!byLookup[size_t(i)])
            mergedSlots[i] = adaptedExisting(
                existingMessages.at(i), candidates[size_t(i)], extracted, counts, taken);
    }
    candidates = {};
    // Handed over unshared: pass 2 inserts into the list, which would copy
    // every message while this one still shared it.
    merged.setMessages(std::exchange(mergedMessages, QList<CatalogMessage>()));

    // Pass 2: the extracted messages that pass 1 does not hold yet.
    // A message found for an existing one with a plural source text does
    // not count: the lookup the other way round, by the extracted message's
    // texts alone, does not find such a message.
    std::vector<unsigned char> covered(size_t(extractedMessages.size()), 0);
    for (qsizetype i = 0; i < existingMessages.size(); ++i) {
        const int found = foundAt[size_t(i)];
        if (found >= 0 && existingMessages.at(i).extra(pluralSourceKey()).isEmpty())
            covered[size_t(found)] = 1;
    }
    foundAt = {};
    runInChunks(extractedMessages.size(), jobs, counts, [&](qsizetype i, MergeCounts &) {
        covered[size_t(i)] = coveredByExisting(
            extractedMessages.at(i), covered[size_t(i)], taken[size_t(i)], existing);
    });
    const bool atEnd = flags.testFlag(UpdateFlag::LocationsNone);
    for (qsizetype i = 0; i < extractedMessages.size(); ++i) {
        const CatalogMessage &message = extractedMessages.at(i);
        if (covered[size_t(i)])
            continue;
        if (atEnd)
            merged.append(message);
        else
            merged.insertByLocation(message);
        if (!message.sourceText().isEmpty())
            ++counts.added;
    }

    // The heuristics read every message and change a few.
    merged.storeInOrder();
    counts.sameText = flags.testFlag(UpdateFlag::SameText) ? sameTextHeuristic(merged, jobs) : 0;
    counts.number = flags.testFlag(UpdateFlag::Number) ? numberHeuristic(merged, jobs) : 0;

    if (flags.testFlag(UpdateFlag::Verbose))
        appendReport(report, counts, counts.number, counts.sameText, flags);
    if (countsOut)
        *countsOut = counts;
    return merged;
}
