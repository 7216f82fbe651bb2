// SPDX-License-Identifier: Apache-2.0
// MessageCatalog: attributes, insertion and lookup. Storage and the hash
// indexes live in CatalogIndex; this file holds the rules of the operations.
#include "catalog/message_catalog.h"

#include "catalog/catalog_index.h"
#include "catalog/text_codec.h"
#include "catalog/warning_channel.h"

#include <QTextCodec>

// Holds a catalogue's file attributes itself and passes storage, order and searching on to the
// CatalogIndex it owns through m_index. Positions are the common currency: a lookup yields one, or
// a negative value for no match, and the value-returning finders turn it into a copy of the
// message. Insertion with merging asks the index to find or store a message in one step, and
// mergeOccurrence then folds a repeated occurrence into the stored one. Copies get an index of
// their own, and moves leave a fresh one behind, so the methods use m_index without a null test.
MessageCatalog::MessageCatalog()
    : m_index(std::make_unique<CatalogIndex>())
{
}

// The index is copied through the pointer, so changes to either catalogue leave the other alone.
// other.m_index can be dereferenced because a moved-from catalogue also has an index.
MessageCatalog::MessageCatalog(const MessageCatalog &other)
    : m_codecName(other.m_codecName)
    , m_locationStyle(other.m_locationStyle)
    , m_targetLanguage(other.m_targetLanguage)
    , m_sourceLanguage(other.m_sourceLanguage)
    , m_extras(other.m_extras)
    , m_index(std::make_unique<CatalogIndex>(*other.m_index))
{
}

// A moved-from catalogue stays usable: it gets a fresh empty index.
MessageCatalog::MessageCatalog(MessageCatalog &&other) noexcept
    : m_codecName(std::move(other.m_codecName))
    , m_locationStyle(other.m_locationStyle)
    , m_targetLanguage(std::move(other.m_targetLanguage))
    , m_sourceLanguage(std::move(other.m_sourceLanguage))
    , m_extras(std::move(other.m_extras))
    , m_index(std::exchange(other.m_index, std::make_unique<CatalogIndex>()))
{
}

MessageCatalog &MessageCatalog::operator=(const MessageCatalog &other)
{
    // Assigning a catalogue to itself would only cost a needless copy of the whole index.
    if (this != &other) {
        m_codecName = other.m_codecName;
        m_locationStyle = other.m_locationStyle;
        m_targetLanguage = other.m_targetLanguage;
        m_sourceLanguage = other.m_sourceLanguage;
        m_extras = other.m_extras;
        // The new index is complete before the assignment releases the old one.
        m_index = std::make_unique<CatalogIndex>(*other.m_index);
    }
    return *this;
}

MessageCatalog &MessageCatalog::operator=(MessageCatalog &&other) noexcept
{
    if (this != &other) {
        m_codecName = std::move(other.m_codecName);
        m_locationStyle = other.m_locationStyle;
        m_targetLanguage = std::move(other.m_targetLanguage);
        m_sourceLanguage = std::move(other.m_sourceLanguage);
        m_extras = std::move(other.m_extras);
        // The exchange hands over the full index and puts an empty one in its place, so other can
        // still be filled or searched afterwards. The index this catalogue held before is
        // destroyed here.
        m_index = std::exchange(other.m_index, std::make_unique<CatalogIndex>());
    }
    return *this;
}

// Defaulted here and not in the header, where CatalogIndex is only declared: unique_ptr needs the
// complete type to delete it.
MessageCatalog::~MessageCatalog() = default;

const QList<CatalogMessage> &MessageCatalog::messages() const
{
    return m_index->messages();
}

int MessageCatalog::messageCount() const
{
    return m_index->count();
}

const CatalogMessage &MessageCatalog::messageAt(int index) const
{
    return m_index->at(index);
}

void MessageCatalog::replaceMessage(int index, const CatalogMessage &message)
{
    m_index->replace(index, message);
}

void MessageCatalog::removeMessageAt(int index)
{
    m_index->removeAt(index);
}

void MessageCatalog::setMessages(const QList<CatalogMessage> &messages)
{
    m_index->setMessages(messages);
}

void MessageCatalog::storeInOrder()
{
    m_index->storeInOrder();
}

void MessageCatalog::selectCodec(const QByteArray &name)
{
    // The PHP loader selects UTF-8 for every source file, on many threads at
    // once; Qt's codec registry would take its one lock for each of them.
    static const QByteArray utf8 = textCodecForName("UTF-8")->name();
    // The comparison is byte for byte. A spelling such as "utf-8" does not match "UTF-8" and takes
    // the registry lookup below.
    if (name == utf8) {
        m_codecName = utf8;
        return;
    }
    if (QTextCodec *codec = textCodecForName(name)) {
        // Stores the codec's own name, not the caller's spelling, so aliases of one codec give the
        // same codecName().
        m_codecName = codec->name();
        return;
    }
    // An empty name that finds no codec gets the fallback silently, as nothing was asked for.
    if (!name.isEmpty()) {
        // The name is raw bytes; decoding it as local 8-bit text gives the
        // same bytes back when the warning is printed.
        printWarning(QStringLiteral("No QTextCodec for %1 available. Using Latin1\n")
                         .arg(QString::fromLocal8Bit(name)));
    }
    m_codecName = "ISO-8859-1";
}

void MessageCatalog::append(const CatalogMessage &message)
{
    m_index->append(message);
}

void MessageCatalog::insertByLocation(const CatalogMessage &message)
{
    m_index->insertByLocation(message);
}

void MessageCatalog::addOrMerge(const CatalogMessage &message)
{
    // A negative result means the message was new and has been appended whole, so there is nothing
    // left to merge. Otherwise the result is the position of the message already stored.
    const int index = m_index->findOrAppend(message);
    if (index >= 0)
        mergeOccurrence(index, message);
}

void MessageCatalog::takeOrMerge(CatalogMessage &message)
{
    // The message is emptied only when it is new, and then the result is negative and the merge is
    // skipped. On a match it is still intact for mergeOccurrence to read.
    const int index = m_index->findOrTake(message);
    if (index >= 0)
        mergeOccurrence(index, message);
}

void MessageCatalog::addOrMerge(const CatalogMessage &message, size_t identity)
{
    const int index = m_index->findOrAppend(message, identity);
    if (index >= 0)
        mergeOccurrence(index, message);
}

void MessageCatalog::takeOrMerge(CatalogMessage &message, size_t identity)
{
    const int index = m_index->findOrTake(message, identity);
    if (index >= 0)
        mergeOccurrence(index, message);
}

// Static, so threads can hash messages without touching a catalogue and pass the result to the
// overloads that take an identity.
size_t MessageCatalog::identityHash(const CatalogMessage &message)
{
    return CatalogIndex::identityHash(message);
}

// Folds in the location, extracted comment, UTF-8 marking and plural flag. The stored translations
// are left as they are, even if the new occurrence has different ones.
void MessageCatalog::mergeOccurrence(int index, const CatalogMessage &message)
{
    // Changed in place: a message met thousands of times is not copied and
    // indexed anew for each occurrence, nor searched through its locations.
    const bool knownLocation = m_index->knowsLocation(
        index, SourceLocation { message.fileName(), message.lineNumber() });
    m_index->changeInPlace(index, [&message, knownLocation](CatalogMessage &stored) {
        // Only the primary location of the new occurrence is merged, once
        // (addLocationOnce, with the membership test answered by the index).
        if (!knownLocation)
            stored.addLocation(message.fileName(), message.lineNumber());
        if (!message.extraComment().isEmpty()) {
            if (stored.extraComment().isEmpty()) {
                stored.setExtraComment(message.extraComment());
            } else {
                // Comments are joined in order of arrival: "A" followed by "B" gives "A", the
                // dashed line, then "B". Equal comments are not filtered out, so "A" met twice
                // appears twice.
                stored.setExtraComment(stored.extraComment() + QLatin1String("\n----------\n")
                    + message.extraComment());
            }
        }
        // If one occurrence is UTF-8 and the other is not, the stored message ends up with both
        // marks, whichever came first. Equal flags change nothing, and no mark is cleared here.
        if (message.isUtf8() != stored.isUtf8()) {
            stored.setUtf8(true);
            stored.setAlsoNonUtf8(true);
        }
        // One plural occurrence makes the message plural, so its forms stay.
        if (message.isPlural())
            stored.setPlural(true);
    });
}

void MessageCatalog::prepareLookups(const Jobs &jobs) const
{
    m_index->prepareLookups(jobs);
}

void MessageCatalog::prepareLocationLookups(const Jobs &jobs) const
{
    m_index->prepareLocationLookups(jobs);
}

int MessageCatalog::indexOf(const CatalogMessage &message) const
{
    return m_index->indexOf(message);
}

int MessageCatalog::indexOf(const CatalogMessage &message, size_t identity) const
{
    return m_index->indexOf(message, identity);
}

size_t MessageCatalog::identityKeyAt(int index) const
{
    return m_index->identityKeyAt(index);
}

int MessageCatalog::indexOf(
    const QString &context, const QString &sourceText, const QString &comment) const
{
    // The index searches by message, so the three texts are wrapped in a temporary one whose other
    // fields are empty or -1.
    const CatalogMessage probe(
        context, sourceText, comment, QString(), QString(), -1, QStringList());
    return m_index->indexOf(probe);
}

bool MessageCatalog::contains(
    const QString &context, const QString &sourceText, const QString &comment) const
{
    // Position 0 is a match too, hence the comparison with zero and not a plain truth test.
    return indexOf(context, sourceText, comment) >= 0;
}

CatalogMessage MessageCatalog::find(
    const QString &context, const QString &sourceText, const QString &comment, bool *found) const
{
    const int index = indexOf(context, sourceText, comment);
    // Written on success and failure alike, so the caller need not initialise it. It tells a miss
    // from a hit, since a miss returns a default-constructed message.
    if (found)
        *found = index >= 0;
    return index >= 0 ? m_index->at(index) : CatalogMessage();
}

CatalogMessage MessageCatalog::findByLocations(const QString &context, const QString &comment,
    const SourceLocationList &locations, bool *found) const
{
    const int index = m_index->indexOfLocations(context, comment, locations);
    if (found)
        *found = index >= 0;
    return index >= 0 ? m_index->at(index) : CatalogMessage();
}

QList<int> MessageCatalog::indexesByLocations(
    const QString &context, const QString &comment, const SourceLocationList &locations) const
{
    return m_index->indexesOfLocations(context, comment, locations);
}

bool MessageCatalog::hasContextComment(const QString &context) const
{
    // Tests the position only, sparing the message copy that findContextComment returns.
    return m_index->indexOfContextComment(context) >= 0;
}

CatalogMessage MessageCatalog::findContextComment(const QString &context, bool *found) const
{
    const int index = m_index->indexOfContextComment(context);
    if (found)
        *found = index >= 0;
    return index >= 0 ? m_index->at(index) : CatalogMessage();
}
