// SPDX-License-Identifier: Apache-2.0
// Same-text and number heuristics of the merge.
#include "update-tool/merge_heuristics.h"

#include "catalog/text_hash.h"
#include "parallel/parallel_work.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

bool isDigitFriendlyUnicode(QChar character)
{
    const ushort code = character.unicode();
    if (code >= 0x09 && code <= 0x0d)
        return true;
    switch (character.category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return character.isPunct();
    }
}

// Digits and digit-friendly characters of the ASCII range, looked up in a
// table made from the same Unicode rules, because almost every character of a
// source text is ASCII and these tests run once per character.
enum AsciiClass : unsigned char { AsciiOther = 0, AsciiDigit = 1, AsciiFriendly = 2 };

struct AsciiClassTable {
    unsigned char classes[128];
    AsciiClassTable()
    {
        for (int code = 0; code < 128; ++code) {
            const QChar character(code);
            classes[code] = character.isDigit()     ? AsciiDigit
                : isDigitFriendlyUnicode(character) ? AsciiFriendly
                                                    : AsciiOther;
        }
    }
};

const AsciiClassTable &asciiClasses()
{
    static const AsciiClassTable table;
    return table;
}

bool isDigitCharacter(QChar character)
{
    // The decimal digits of the ASCII range are '0' to '9', which the test
    // of every character of every text finds without the table.
    const ushort code = character.unicode();
    return code < 128 ? ushort(code - '0') < 10 : character.isDigit();
}

bool isDigitFriendly(QChar character)
{
    const ushort code = character.unicode();
    return code < 128 ? asciiClasses().classes[code] == AsciiFriendly
                      : isDigitFriendlyUnicode(character);
}

// Puts the message into the catalogue where the first message of its identity
// is, or at the end when there is none.
void storeMessage(MessageCatalog &catalog, const CatalogMessage &message)
{
    const int index = catalog.indexOf(message);
    if (index < 0)
        catalog.append(message);
    else
        catalog.replaceMessage(index, message);
}

// Stores the messages that take a translation, which were all copied
// before the first is stored, so that storing cannot change what the
// others were made from; their count.
int storeTaken(MessageCatalog &catalog, const std::vector<CatalogMessage> &taking)
{
    for (const CatalogMessage &message : taking)
        storeMessage(catalog, message);
    return int(taking.size());
}

} // namespace

int sameTextHeuristic(MessageCatalog &catalog, const Jobs &jobs)
{
    // Only the texts of the untranslated messages are ever looked up, so
    // only those texts get entries. Which messages have a translation, and
    // the hashes of all texts, are found on all threads first (a message's
    // translations lie elsewhere in memory, so they are read once).
    const QList<CatalogMessage> &all = catalog.messages();
    std::vector<unsigned char> isTranslated(size_t(all.size()), 0);
    std::vector<unsigned char> isUntranslated(size_t(all.size()), 0);
    std::vector<size_t> textHashes(size_t(all.size()), 0);
    runChunks(all.size(), jobs, 512, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const CatalogMessage &message = all.at(i);
            isTranslated[size_t(i)] = message.hasTranslation();
            isUntranslated[size_t(i)]
                = !isTranslated[size_t(i)] && message.type() == MessageState::Unfinished;
            textHashes[size_t(i)] = textHash(message.sourceText());
        }
    });
    std::vector<qsizetype> untranslated;
    std::vector<size_t> wanted;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (isUntranslated[size_t(i)]) {
            untranslated.push_back(i);
            wanted.push_back(textHashes[size_t(i)]);
        }
    }
    if (untranslated.empty())
        return 0;
    std::sort(wanted.begin(), wanted.end());

    // Which translated messages share the hash of a wanted text is found on
    // all threads, while the lookup index that storing uses is built beside.
    // A text that only shares the hash gets a table entry that no lookup
    // asks for.
    std::vector<unsigned char> serves(size_t(all.size()), 0);
    runChunks(
        all.size(), jobs, 512,
        [&](qsizetype, qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                serves[size_t(i)] = isTranslated[size_t(i)]
                    && std::binary_search(wanted.begin(), wanted.end(), textHashes[size_t(i)]);
            }
        },
        [&catalog, jobs] { catalog.prepareLookups(jobs); });

    // Only lookups by text, so the unordered hash serves the "translated" table.
    QHash<QString, QStringList> translated;
    QSet<QString> avoided;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!serves[size_t(i)])
            continue;
        const CatalogMessage &message = all.at(i);
        const QString &key = message.sourceText();
        const auto it = translated.find(key);
        if (it != translated.end()) {
            if (*it != message.translations()) {
                translated.erase(it);
                avoided.insert(key);
            }
        } else if (!avoided.contains(key)) {
            translated.insert(key, message.translations());
        }
    }

    std::vector<CatalogMessage> taking;
    for (const qsizetype i : untranslated) {
        const CatalogMessage &message = all.at(i);
        const auto it = translated.constFind(message.sourceText());
        if (it == translated.constEnd())
            continue;
        taking.push_back(message);
        taking.back().setTranslations(*it);
    }
    return storeTaken(catalog, taking);
}

namespace {

// Whether the number heuristic looks at the message: as a source when it
// has a translation of one form or a plural one of several, as a target when
// it is unfinished and untranslated.
bool takesPartInNumbers(const CatalogMessage &message)
{
    if (message.type() != MessageState::Unfinished) {
        if (!message.hasTranslation())
            return false;
        const bool severalForms = message.isPlural() && message.translations().size() > 1;
        return message.translations().size() == 1 || severalForms;
    }
    return !message.hasTranslation();
}

} // namespace

int numberHeuristic(MessageCatalog &catalog, const Jobs &jobs)
{
    // Reading every text for numbers is most of the work, and each key
    // depends on its text alone: the keys are made on all threads first.
    // The untranslated messages are visited in the order of their context,
    // text and comment joined, so that the outcome does not depend on
    // hashing; those strings too are made there.
    const QList<CatalogMessage> &all = catalog.messages();
    std::vector<QString> keys(size_t(all.size()));
    std::vector<QString> visitOrder(size_t(all.size()));
    const QChar separator = QLatin1Char('\n');
    runChunks(all.size(), jobs, 512, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const CatalogMessage &message = all.at(i);
            if (!takesPartInNumbers(message))
                continue;
            keys[size_t(i)] = numberPatternKey(message.sourceText());
            if (!keys[size_t(i)].isEmpty() && message.type() == MessageState::Unfinished)
                visitOrder[size_t(i)] = message.context() + separator + message.sourceText()
                    + separator + message.comment();
        }
    });

    // Each entry keeps the number key of the untranslated message. Only
    // their keys are ever looked up, so only those get entries in the
    // tables of translated messages below.
    struct Untranslated {
        int index;
        QString key;
        QString order;
    };
    std::vector<Untranslated> untranslated;
    QSet<QString> wanted;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Only the untranslated messages whose text holds a number have a
        // visiting order: texts without one can never be looked up.
        if (visitOrder[size_t(i)].isEmpty())
            continue;
        wanted.insert(keys[size_t(i)]);
        untranslated.push_back(
            { int(i), std::move(keys[size_t(i)]), std::move(visitOrder[size_t(i)]) });
    }
    visitOrder = std::vector<QString>();
    if (untranslated.empty())
        return 0;
    std::stable_sort(untranslated.begin(), untranslated.end(),
        [](const Untranslated &a, const Untranslated &b) { return a.order < b.order; });
    // Of messages with the same joined texts the last one is visited, once.
    size_t kept = 0;
    for (size_t i = 0; i < untranslated.size(); ++i) {
        if (i + 1 < untranslated.size() && untranslated[i + 1].order == untranslated[i].order)
            continue;
        untranslated[kept++] = std::move(untranslated[i]);
    }
    untranslated.resize(kept);

    // Which translated messages have a wanted key is found on all threads.
    std::vector<unsigned char> serves(size_t(all.size()), 0);
    runChunks(all.size(), jobs, 512, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const QString &key = keys[size_t(i)];
            serves[size_t(i)] = !key.isEmpty() && all.at(i).type() != MessageState::Unfinished
                && wanted.contains(key);
        }
    });
    // The tables hold positions in the catalogue, which is only read until
    // the messages to store are copied; the last message of a key counts.
    QHash<QString, int> translated;
    // Plural messages with several forms serve only plural messages, which
    // take every form renumbered.
    QHash<QString, int> translatedPlural;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!serves[size_t(i)])
            continue;
        const CatalogMessage &message = all.at(i);
        const bool severalForms = message.isPlural() && message.translations().size() > 1;
        (severalForms ? translatedPlural : translated).insert(keys[size_t(i)], int(i));
    }
    keys = std::vector<QString>();

    // The renumbered translations only read the catalogue, so they too are
    // made on all threads; they are stored in visiting order after.
    // Per entry: the translations to store, or none; plural marks the forms
    // of a plural source, which replace all translations.
    struct Renumbered {
        bool found = false;
        bool plural = false;
        QStringList forms;
    };
    std::vector<Renumbered> results(untranslated.size());
    const auto visits = qsizetype(untranslated.size());
    runChunks(visits, jobs, 64, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const Untranslated &entry = untranslated[size_t(i)];
            Renumbered &result = results[size_t(i)];
            const CatalogMessage &message = all.at(entry.index);
            const auto plural = message.isPlural() ? translatedPlural.constFind(entry.key)
                                                   : translatedPlural.constEnd();
            if (plural != translatedPlural.constEnd()) {
                const CatalogMessage &source = all.at(*plural);
                if (source.sourceText() == message.sourceText())
                    continue;
                // A form nobody translated stays empty.
                for (const QString &form : source.translations()) {
                    result.forms.append(form.isEmpty()
                            ? form
                            : renumberTranslation(form, source.sourceText(), message.sourceText()));
                }
                result.found = result.plural = true;
                continue;
            }
            const auto it = translated.constFind(entry.key);
            if (it == translated.constEnd())
                continue;
            const CatalogMessage &source = all.at(*it);
            if (source.sourceText() == message.sourceText())
                continue;
            result.forms.append(renumberTranslation(
                source.translation(), source.sourceText(), message.sourceText()));
            result.found = true;
        }
    });

    std::vector<CatalogMessage> taking;
    for (size_t i = 0; i < untranslated.size(); ++i) {
        const Renumbered &result = results[i];
        if (!result.found)
            continue;
        taking.push_back(all.at(untranslated[i].index));
        if (result.plural)
            taking.back().setTranslations(result.forms);
        else
            taking.back().setTranslation(result.forms.first());
    }
    return storeTaken(catalog, taking);
}

int numberRunLength(const QString &text, int position)
{
    const int size = int(text.size());
    if (position < 0 || position >= size || !isDigitCharacter(text.at(position)))
        return 0;
    auto digitAt = [&](int index) { return index < size && isDigitCharacter(text.at(index)); };
    auto friendlyAt = [&](int index) { return index < size && isDigitFriendly(text.at(index)); };
    int end = position;
    for (;;) {
        ++end;
        const bool goesOn = digitAt(end)
            || (friendlyAt(end) && (digitAt(end + 1) || (friendlyAt(end + 1) && digitAt(end + 2))));
        if (!goesOn)
            break;
    }
    return end - position;
}

QString numberPatternKey(const QString &text)
{
    // Most texts hold no digit at all; they are told apart without building a key.
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *firstDigit = std::find_if(begin, end, isDigitCharacter);
    if (firstDigit == end)
        return QString();
    // The text before the first number is copied as it is, and so is every
    // run of characters between numbers.
    QString key;
    key.reserve(text.size());
    const int size = int(text.size());
    int copiedUpTo = 0;
    for (int position = int(firstDigit - begin); position < size;) {
        if (!isDigitCharacter(text.at(position))) {
            ++position;
            continue;
        }
        key.append(begin + copiedUpTo, position - copiedUpTo);
        key += QLatin1Char('0');
        position += numberRunLength(text, position) + 1;
        copiedUpTo = std::min(position, size);
    }
    key.append(begin + copiedUpTo, size - copiedUpTo);
    return key;
}

QString renumberTranslation(
    const QString &oldTranslation, const QString &oldSource, const QString &newSource)
{
    // The k-th number of the old source pairs with the number found at the same
    // place in the new source (empty when there is none).
    QStringList oldNumbers;
    QStringList newNumbers;
    for (int i = 0, j = 0; i < oldSource.size(); ++i, ++j) {
        const int oldLength = numberRunLength(oldSource, i);
        const int newLength = numberRunLength(newSource, j);
        if (oldLength > 0) {
            oldNumbers.append(oldSource.mid(i, oldLength));
            newNumbers.append(newSource.mid(j, newLength));
            i += oldLength;
            j += newLength;
        }
    }

    const int count = int(oldNumbers.size());
    std::vector<bool> met(count, false);
    std::vector<int> matched(count, 0);
    QString result;
    result.reserve(oldTranslation.size() + 8);
    for (int i = 0; i < oldTranslation.size(); ++i) {
        const QChar character = oldTranslation.at(i);
        result += character;
        for (int k = 0; k < count; ++k) {
            if (matched[k] < oldNumbers.at(k).size()
                && character == oldNumbers.at(k).at(matched[k]))
                ++matched[k];
            else
                matched[k] = 0;
        }
        // First prefer numbers not placed yet; only then may one be used twice.
        for (int pass = 0; pass < 2; ++pass) {
            int best = -1;
            for (int k = 0; k < count; ++k) {
                if (pass == 0 && met[k])
                    continue;
                if (matched[k] != oldNumbers.at(k).size()
                    || numberRunLength(oldTranslation, i + 1 - matched[k]) != matched[k])
                    continue;
                if (best < 0 || matched[k] > matched[best])
                    best = k;
            }
            if (best >= 0) {
                result.chop(matched[best]);
                result += newNumbers.at(best);
                met[best] = true;
                std::fill(matched.begin(), matched.end(), 0);
                break;
            }
        }
    }

    for (int k = 0; k < count; ++k) {
        if (!met[k])
            result += QStringLiteral(" {") + newNumbers.at(k) + QStringLiteral("?}");
    }
    for (int k = 0; k < count; ++k) {
        for (int l = 0; l < count; ++l) {
            if (k != l && oldNumbers.at(k) == oldNumbers.at(l)
                && newNumbers.at(k) < newNumbers.at(l))
                result += QStringLiteral(" {") + newNumbers.at(k) + QStringLiteral(" or ")
                    + newNumbers.at(l) + QStringLiteral("?}");
        }
    }
    return result;
}
