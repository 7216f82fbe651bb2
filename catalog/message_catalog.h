// SPDX-License-Identifier: Apache-2.0
// MessageCatalog: the in-memory form of one translation file. An ordered list
// of messages plus the file's attributes, with indexed lookups, loading and
// saving through the format registry, and whole-catalogue maintenance.
#pragma once

#include "catalog/catalog_io_options.h"
#include "catalog/catalog_message.h"
#include "parallel/jobs.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

enum class LocationStyle : int { Omitted = 0, Relative = 1, Absolute = 2 };

// Whether absolutizeLocations keeps "." and ".." segments of file names.
enum class DotSegments { Kept, Folded };

class CatalogIndex;

// Messages that stayed in the catalogue after duplicates of them were removed;
// each entry points at the stored message, so the catalogue must not change
// while the set is in use.
using DuplicateSet = QList<const CatalogMessage *>;

// A duplicate whose translation differed from the one kept.
struct DroppedTranslation {
    CatalogMessage duplicate; // as it was read, with its location
    QStringList kept; // the translations of the message that stayed
};

class MessageCatalog {
public:
    MessageCatalog();
    MessageCatalog(const MessageCatalog &other);
    MessageCatalog(MessageCatalog &&other) noexcept;
    MessageCatalog &operator=(const MessageCatalog &other);
    MessageCatalog &operator=(MessageCatalog &&other) noexcept;
    ~MessageCatalog();

    // --- Messages -----------------------------------------------------------
    // All messages in order. The reference stays valid until the next change.
    const QList<CatalogMessage> &messages() const;
    int messageCount() const;
    const CatalogMessage &messageAt(int index) const;
    // Changes the stored message at index in place (indexes follow).
    void replaceMessage(int index, const CatalogMessage &message);
    void removeMessageAt(int index);
    void setMessages(const QList<CatalogMessage> &messages);
    // After insertions in the middle, stores the messages by position again,
    // so that messages() needs no ordered copy and changes after it copy
    // nothing; the lookups build their indexes anew on first use.
    void storeInOrder();

    // --- File attributes ----------------------------------------------------
    const QByteArray &codecName() const { return m_codecName; }
    // Stores the canonical name of the codec; an unknown non-empty name warns
    // and stores "ISO-8859-1".
    void selectCodec(const QByteArray &name);
    const QString &targetLanguage() const { return m_targetLanguage; }
    void setTargetLanguage(const QString &code) { m_targetLanguage = code; }
    const QString &sourceLanguage() const { return m_sourceLanguage; }
    void setSourceLanguage(const QString &code) { m_sourceLanguage = code; }
    LocationStyle locationStyle() const { return m_locationStyle; }
    void setLocationStyle(LocationStyle style) { m_locationStyle = style; }
    const ExtraMap &extras() const { return m_extras; }
    void setExtras(const ExtraMap &extras) { m_extras = extras; }

    // --- Insertion ----------------------------------------------------------
    void append(const CatalogMessage &message);
    // Inserts next to the messages of the same file so that lines stay ascending.
    void insertByLocation(const CatalogMessage &message);
    // Merges location, extracted comment and UTF-8 marking into the first
    // message of the same identity, or appends.
    void addOrMerge(const CatalogMessage &message);
    // The same, but a new message is moved into the catalogue, leaving
    // message empty; a known one only lends its fields to the merge.
    void takeOrMerge(CatalogMessage &message);
    // Both, with identity as identityHash(message) gives it, worked out
    // beforehand: the threads that extract messages hash them, so that the
    // one that merges them into the catalogue does not.
    void addOrMerge(const CatalogMessage &message, size_t identity);
    void takeOrMerge(CatalogMessage &message, size_t identity);
    // The hash by which the catalogue finds a message of the same identity.
    static size_t identityHash(const CatalogMessage &message);

    // --- Lookup (found, when given, says whether a message matched) ---------
    // Position of the first message with the same identity, or -1.
    int indexOf(const CatalogMessage &message) const;
    // The same with identity as identityHash(message) gives it.
    int indexOf(const CatalogMessage &message, size_t identity) const;
    // identityHash of the message at index, which the lookups by identity
    // keep: a catalogue whose messages are looked up in another one need not
    // hash them again.
    size_t identityKeyAt(int index) const;
    // Position of the first message with these texts and no plural source
    // text, or -1; contains and find look up the same.
    int indexOf(const QString &context, const QString &sourceText, const QString &comment) const;
    bool contains(const QString &context, const QString &sourceText, const QString &comment) const;
    CatalogMessage find(const QString &context, const QString &sourceText, const QString &comment,
        bool *found = nullptr) const;
    // The first message with this context and comment sharing a location with the list.
    CatalogMessage findByLocations(const QString &context, const QString &comment,
        const SourceLocationList &locations, bool *found = nullptr) const;
    // The positions of all messages that findByLocations considers, ascending.
    QList<int> indexesByLocations(
        const QString &context, const QString &comment, const SourceLocationList &locations) const;
    bool hasContextComment(const QString &context) const;
    CatalogMessage findContextComment(const QString &context, bool *found = nullptr) const;
    // Builds now what messages() and the lookups by identity (indexOf,
    // contains, find and the context comments) build on first use, so that
    // several threads may then call them at once while nobody changes the
    // catalogue.
    void prepareLookups(const Jobs &jobs = 1) const;
    // The same for the lookups by location (indexesByLocations,
    // findByLocations), which may then run beside those by identity. Both
    // hash the messages on up to jobs threads.
    void prepareLocationLookups(const Jobs &jobs = 1) const;

    // --- File I/O through the format registry ---------------------------------
    // Empty or "-" means standard input. False after appending a diagnostic.
    bool load(const QString &fileName, CatalogIoOptions &options, const QString &format);
    // Empty or "-" means standard output. An existing file is replaced only
    // as a whole, and not at all when it holds the same bytes already (see
    // fileio/guarded_save.h; saveCatalogFile of catalog/catalog_file_save.h
    // adds an identity check or a dry run). False after appending a
    // diagnostic.
    bool save(const QString &fileName, CatalogIoOptions &options, const QString &format) const;

    // --- Maintenance ----------------------------------------------------------
    void dropObsolete();
    void dropContextCommentMarkers();
    void dropIdenticalTranslations();
    // Removes later duplicates, keeping the first occurrence (which may take
    // over their translations); returns the messages that had duplicates.
    // When dropped is given, a removed duplicate whose translation differs
    // from the one kept is appended to it, in catalogue order. The messages
    // are compared on up to jobs threads (-jobs' count), by the keys that
    // the lookups by identity then take.
    DuplicateSet collapseDuplicates(
        QList<DroppedTranslation> *dropped = nullptr, const Jobs &jobs = 1);
    static void warnDuplicates(
        const QString &fileName, const DuplicateSet &duplicates, bool verbose);
    // Makes every relative location file name absolute against the directory;
    // with DotSegments::Folded, "." and ".." segments of the resulting
    // names are folded as well (QDir::cleanPath). The messages are gone
    // through on up to jobs threads; the lookups by identity stay prepared.
    void absolutizeLocations(
        const QDir &directory, DotSegments dots = DotSegments::Kept, const Jobs &jobs = 1);
    static void splitLanguageCode(
        const QString &code, QLocale::Language *language, QLocale::Territory *country);
    // The translations padded or cut to the number of plural forms of the
    // language; no side effects.
    static QStringList translationsFittedTo(
        const CatalogMessage &message, QLocale::Language language, QLocale::Territory country);
    // translationsFittedTo for the catalogue's target language; when forms are
    // cut and result is given, also appends the notice to the diagnostics and
    // clears *result.
    QStringList fitTranslationsNotingCuts(
        const CatalogMessage &message, CatalogIoOptions &options, bool *result) const;

private:
    // Merges an occurrence into the stored message at index (addOrMerge).
    void mergeOccurrence(int index, const CatalogMessage &message);

    QByteArray m_codecName = "ISO-8859-1";
    LocationStyle m_locationStyle = LocationStyle::Absolute;
    QString m_targetLanguage;
    QString m_sourceLanguage;
    ExtraMap m_extras;
    // Message storage, order and hash indexes.
    std::unique_ptr<CatalogIndex> m_index;
};
