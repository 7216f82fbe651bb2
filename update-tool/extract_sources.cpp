// Extraction of the messages of all source pairs into one catalogue.
#include "update-tool/extract_sources.h"

#include "catalog/warning_channel.h"

#include <QHash>
#include <QSet>

#include <deque>

namespace {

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

bool extractSources(
    const QList<SourcePair> &pairs, MessageCatalog &extracted, CatalogIoOptions &options)
{
    bool complete = true;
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
            complete &= pairCatalog.load(pair.phpFile, options, format);
        if (!pair.templateFile.isEmpty())
            complete &= pairCatalog.load(pair.templateFile, options, format);
        for (const CatalogMessage &message : pairCatalog.messages())
            gathered.merge(message);
        if (pairCatalog.codecName() != extracted.codecName())
            extracted.selectCodec(pairCatalog.codecName());
    }
    extracted.setMessages(gathered.takeMessages());
    const QString diagnostics = options.diagnosticText();
    if (!diagnostics.isEmpty())
        printWarning(diagnostics);
    return complete;
}
