// Same-text and number heuristics of the merge.
#include "update-tool/merge_heuristics.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

bool isDigitFriendly(QChar character)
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

} // namespace

int sameTextHeuristic(MessageCatalog &catalog)
{
    // Only lookups by text, so the unordered hash serves the "translated" table.
    QHash<QString, QStringList> translated;
    QSet<QString> avoided;
    QList<CatalogMessage> untranslated;
    const QList<CatalogMessage> messages = catalog.messages();
    for (const CatalogMessage &message : messages) {
        if (!message.hasTranslation()) {
            if (message.type() == MessageState::Unfinished)
                untranslated.append(message);
            continue;
        }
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

    int count = 0;
    for (const CatalogMessage &message : std::as_const(untranslated)) {
        const auto it = translated.constFind(message.sourceText());
        if (it == translated.constEnd())
            continue;
        CatalogMessage copy = message;
        copy.setTranslations(*it);
        storeMessage(catalog, copy);
        ++count;
    }
    return count;
}

int numberHeuristic(MessageCatalog &catalog)
{
    QHash<QString, CatalogMessage> translated;
    // Plural messages with several forms serve only plural messages, which
    // take every form renumbered.
    QHash<QString, CatalogMessage> translatedPlural;
    // Visited in key order, so that the outcome does not depend on hashing.
    QMap<QString, CatalogMessage> untranslated;
    const QList<CatalogMessage> messages = catalog.messages();
    const QChar separator = QLatin1Char('\n');
    for (const CatalogMessage &message : messages) {
        if (message.type() != MessageState::Unfinished) {
            if (!message.hasTranslation())
                continue;
            const bool severalForms = message.isPlural() && message.translations().size() > 1;
            if (message.translations().size() == 1 || severalForms) {
                const QString key = numberPatternKey(message.sourceText());
                // Texts without numbers can never be looked up (their key is empty).
                if (!key.isEmpty())
                    (severalForms ? translatedPlural : translated).insert(key, message);
            }
        } else if (!message.hasTranslation()) {
            untranslated.insert(message.context() + separator + message.sourceText() + separator
                    + message.comment(),
                message);
        }
    }

    int count = 0;
    for (const CatalogMessage &message : std::as_const(untranslated)) {
        const QString key = numberPatternKey(message.sourceText());
        if (key.isEmpty())
            continue;
        const auto plural
            = message.isPlural() ? translatedPlural.constFind(key) : translatedPlural.constEnd();
        if (plural != translatedPlural.constEnd()) {
            if (plural->sourceText() == message.sourceText())
                continue;
            CatalogMessage copy = message;
            QStringList forms;
            // A form nobody translated stays empty.
            for (const QString &form : plural->translations()) {
                forms.append(form.isEmpty()
                        ? form
                        : renumberTranslation(form, plural->sourceText(), message.sourceText()));
            }
            copy.setTranslations(forms);
            storeMessage(catalog, copy);
            ++count;
            continue;
        }
        const auto it = translated.constFind(key);
        if (it == translated.constEnd() || it->sourceText() == message.sourceText())
            continue;
        CatalogMessage copy = message;
        copy.setTranslation(
            renumberTranslation(it->translation(), it->sourceText(), message.sourceText()));
        storeMessage(catalog, copy);
        ++count;
    }
    return count;
}

int numberRunLength(const QString &text, int position)
{
    const int size = int(text.size());
    if (position < 0 || position >= size || !text.at(position).isDigit())
        return 0;
    auto digitAt = [&](int index) { return index < size && text.at(index).isDigit(); };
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
    const bool hasDigit = std::any_of(text.cbegin(), text.cend(), [](QChar character) {
        return character.unicode() < 0x80
            ? (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
            : character.isDigit();
    });
    if (!hasDigit)
        return QString();
    QString key;
    key.reserve(text.size());
    bool metNumber = false;
    const int size = int(text.size());
    for (int position = 0; position < size;) {
        const int length = numberRunLength(text, position);
        if (length > 0) {
            key += QLatin1Char('0');
            metNumber = true;
            position += length + 1;
        } else {
            key += text.at(position);
            ++position;
        }
    }
    return metNumber ? key : QString();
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
