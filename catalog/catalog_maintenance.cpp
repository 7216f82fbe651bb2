// Whole-catalogue maintenance: dropping kinds of messages, collapsing
// duplicates and reporting them, absolute location file names, and fitting
// plural translations to the target language.
//
// Every operation that changes the list builds the new list in one pass and
// hands it over with a single setMessages call, so the catalogue's indexes are
// rebuilt once instead of after every removal.
#include "catalog/message_catalog.h"
#include "catalog/plural_rules.h"
#include "catalog/warning_channel.h"

#include <QFileInfo>
#include <QHash>

#include <functional>

namespace {

// Keeps the messages for which keep() holds, in order; leaves the catalogue
// untouched when nothing goes.
void keepMessages(MessageCatalog &catalog, const std::function<bool(const CatalogMessage &)> &keep)
{
    const QList<CatalogMessage> &messages = catalog.messages();
    QList<CatalogMessage> kept;
    kept.reserve(messages.size());
    for (const CatalogMessage &message : messages) {
        if (keep(message))
            kept.append(message);
    }
    if (kept.size() != messages.size())
        catalog.setMessages(kept);
}

// The four fields that make two messages duplicates. Unlike sameMessage the
// comment always counts, also for messages with an empty source text, so that
// context comments that differ only in their comment are never merged.
struct DuplicateKey {
    QString context;
    QString sourceText;
    QString pluralSourceText;
    QString comment;

    explicit DuplicateKey(const CatalogMessage &message)
        : context(message.context())
        , sourceText(message.sourceText())
        , pluralSourceText(message.extra(QLatin1String(PluralSourceExtraKey)))
        , comment(message.comment())
    {
    }

    friend bool operator==(const DuplicateKey &a, const DuplicateKey &b)
    {
        return a.context == b.context && a.sourceText == b.sourceText
            && a.pluralSourceText == b.pluralSourceText && a.comment == b.comment;
    }
};

size_t qHash(const DuplicateKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.context, key.sourceText, key.pluralSourceText, key.comment);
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

DuplicateSet MessageCatalog::collapseDuplicates()
{
    const QList<CatalogMessage> &current = messages();
    QList<CatalogMessage> kept;
    kept.reserve(current.size());
    // Position in kept plus one, so that the 0 of a fresh slot means "new".
    QHash<DuplicateKey, int> firstPosition;
    firstPosition.reserve(current.size());
    // Positions in kept, in the order they first had a duplicate; a flag per
    // kept message makes each appear once.
    QList<int> duplicatePositions;
    QList<bool> isDuplicate;
    isDuplicate.reserve(current.size());

    for (const CatalogMessage &message : current) {
        int &slot = firstPosition[DuplicateKey(message)];
        if (slot == 0) {
            kept.append(message);
            isDuplicate.append(false);
            slot = int(kept.size());
            continue;
        }
        const int position = slot - 1;
        CatalogMessage &first = kept[position];
        if (first.isUtf8() != message.isUtf8() && !first.isAlsoNonUtf8()) {
            // The two differ only in their marking; the first now stands for both.
            first.setUtf8(true);
            first.setAlsoNonUtf8(true);
        } else if (!isDuplicate[position]) {
            isDuplicate[position] = true;
            duplicatePositions.append(position);
        }
        if (!first.hasTranslation() && message.hasTranslation())
            first.setTranslations(message.translations());
    }

    if (kept.size() != current.size())
        setMessages(kept);

    // Point into the stored list only after the last change to it.
    DuplicateSet duplicates;
    duplicates.reserve(duplicatePositions.size());
    const QList<CatalogMessage> &stored = messages();
    for (int position : duplicatePositions)
        duplicates.append(&stored.at(position));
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

void MessageCatalog::absolutizeLocations(const QDir &directory)
{
    QString base = directory.absolutePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');

    // Many messages share a file; resolving each name once also lets the
    // rewritten messages share one string per file.
    QHash<QString, QString> resolved;
    auto absoluteName = [&](const QString &name) -> QString {
        auto it = resolved.constFind(name);
        if (it == resolved.constEnd())
            it = resolved.insert(name, QFileInfo(name).isRelative() ? base + name : name);
        return *it;
    };

    const QList<CatalogMessage> &current = messages();
    QList<CatalogMessage> rewritten;
    rewritten.reserve(current.size());
    for (const CatalogMessage &message : current) {
        const SourceLocationList locations = message.allLocations();
        if (locations.isEmpty()) {
            rewritten.append(message);
            continue;
        }
        CatalogMessage copy = message;
        copy.setLocations(SourceLocationList());
        for (const SourceLocation &location : locations)
            copy.addLocation(absoluteName(location.fileName), location.lineNumber);
        rewritten.append(copy);
    }
    setMessages(rewritten);
}

void MessageCatalog::splitLanguageCode(
    const QString &code, QLocale::Language *language, QLocale::Territory *country)
{
    const int underscore = code.indexOf(QLatin1Char('_'));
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

QStringList MessageCatalog::fittedTranslations(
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

QStringList MessageCatalog::fittedTranslations(
    const CatalogMessage &message, CatalogIoOptions &options, bool *result) const
{
    QLocale::Language language;
    QLocale::Territory country;
    splitLanguageCode(targetLanguage(), &language, &country);
    const QStringList translations = fittedTranslations(message, language, country);
    if (message.translations().size() > translations.size() && result) {
        options.addDiagnostic(QStringLiteral(
            "Removed plural forms as the target language has less forms.\n"
            "If this sounds wrong, possibly the target language is not set or recognized.\n"));
        *result = false;
    }
    return translations;
}
