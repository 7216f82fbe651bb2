// SPDX-License-Identifier: Apache-2.0
// CatalogMessage: one translatable message with its locations, comments and
// translations, plus the identity rules (sameMessage, messageHash) that the
// catalogue uses to find and merge messages.
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

// One place in a source file.
struct SourceLocation {
    QString fileName;
    int lineNumber = -1;

    friend bool operator==(const SourceLocation &a, const SourceLocation &b)
    {
        return a.lineNumber == b.lineNumber && a.fileName == b.fileName;
    }
    friend bool operator!=(const SourceLocation &a, const SourceLocation &b) { return !(a == b); }
};

inline size_t qHash(const SourceLocation &location, size_t seed = 0)
{
    return qHashMulti(seed, location.fileName, location.lineNumber);
}

// A string and an int: lists may move it as raw bytes.
Q_DECLARE_TYPEINFO(SourceLocation, Q_RELOCATABLE_TYPE);

using SourceLocationList = QList<SourceLocation>;

enum class MessageState : int { Unfinished = 0, Finished = 1, Obsolete = 2 };

using ExtraMap = QMap<QString, QString>;

// The extra key that holds the plural source text; part of the identity.
inline constexpr char PluralSourceExtraKey[] = "po-msgid_plural";
// The same key as a QString made once, for the lookups that run per message.
const QString &pluralSourceKey();

// A plain value: copying copies every field (the rare ones share a block
// until changed). The primary location lives in
// fileName/lineNumber; extraLocations holds only the further ones.
class CatalogMessage {
public:
    CatalogMessage() = default;
    CatalogMessage(const QString &context, const QString &sourceText, const QString &comment,
        const QString &userData, const QString &fileName, int lineNumber,
        const QStringList &translations);

    const QString &id() const { return rare(&RareFields::id); }
    void setId(const QString &value) { setRare(&RareFields::id, value); }
    const QString &context() const { return m_context; }
    void setContext(const QString &value) { m_context = value; }
    const QString &sourceText() const { return m_sourceText; }
    void setSourceText(const QString &value) { m_sourceText = value; }
    const QString &oldSourceText() const { return rare(&RareFields::oldSourceText); }
    void setOldSourceText(const QString &value) { setRare(&RareFields::oldSourceText, value); }
    const QString &comment() const { return m_comment; }
    void setComment(const QString &value) { m_comment = value; }
    const QString &oldComment() const { return rare(&RareFields::oldComment); }
    void setOldComment(const QString &value) { setRare(&RareFields::oldComment, value); }
    const QString &userData() const { return rare(&RareFields::userData); }
    void setUserData(const QString &value) { setRare(&RareFields::userData, value); }
    const ExtraMap &extras() const { return m_extras; }
    void setExtras(const ExtraMap &value) { m_extras = value; }
    const QString &extraComment() const { return rare(&RareFields::extraComment); }
    void setExtraComment(const QString &value) { setRare(&RareFields::extraComment, value); }
    const QString &translatorComment() const { return rare(&RareFields::translatorComment); }
    void setTranslatorComment(const QString &value)
    {
        setRare(&RareFields::translatorComment, value);
    }
    const QStringList &translations() const { return m_translations; }
    void setTranslations(const QStringList &value) { m_translations = value; }
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &value) { m_fileName = value; }
    int lineNumber() const { return m_lineNumber; }
    void setLineNumber(int value) { m_lineNumber = value; }
    const SourceLocationList &extraLocations() const { return m_extraLocations; }
    void setExtraLocations(const SourceLocationList &value) { m_extraLocations = value; }
    MessageState type() const { return m_type; }
    void setType(MessageState value) { m_type = value; }
    bool isUtf8() const { return m_utf8; }
    void setUtf8(bool value) { m_utf8 = value; }
    bool isAlsoNonUtf8() const { return m_alsoNonUtf8; }
    void setAlsoNonUtf8(bool value) { m_alsoNonUtf8 = value; }
    bool isPlural() const { return m_plural; }
    void setPlural(bool value) { m_plural = value; }

    // The first translation, or an empty string when there is none.
    QString translation() const;
    // Replaces all translations by the one given.
    void setTranslation(const QString &text);
    // True when any translation is non-empty.
    bool hasTranslation() const;

    // Sets the primary location when there is none, else appends; no duplicate check.
    void addLocation(const QString &fileName, int lineNumber);
    // Like addLocation, but does nothing when the location is already recorded.
    void addLocationOnce(const QString &fileName, int lineNumber);
    // The first entry becomes the primary location; an empty list clears all locations.
    void setLocations(const SourceLocationList &locations);
    // The primary location (when there is one) followed by the further ones.
    SourceLocationList allLocations() const;
    // The same as setLocations(other.allLocations()), sharing other's list
    // of further locations instead of building two lists.
    void setLocationsOf(const CatalogMessage &other);

    // The extra value under key, or an empty string.
    QString extra(const QString &key) const { return m_extras.value(key); }
    void setExtra(const QString &key, const QString &value) { m_extras.insert(key, value); }
    void removeExtra(const QString &key) { m_extras.remove(key); }

private:
    // The texts that most messages leave empty, in a block of their own that
    // copies share until one of them changes: a catalogue of 10^5 messages
    // then takes far fewer fresh pages and cache lines.
    struct RareFields : QSharedData {
        QString id;
        QString oldSourceText;
        QString oldComment;
        QString userData;
        QString extraComment;
        QString translatorComment;
    };
    const QString &rare(QString RareFields::*field) const
    {
        return m_rare ? m_rare.constData()->*field : emptyText();
    }
    void setRare(QString RareFields::*field, const QString &value);
    static const QString &emptyText();

    QString m_context;
    QString m_sourceText;
    QString m_comment;
    ExtraMap m_extras;
    QSharedDataPointer<RareFields> m_rare;
    QStringList m_translations;
    QString m_fileName;
    int m_lineNumber = -1;
    SourceLocationList m_extraLocations;
    MessageState m_type = MessageState::Unfinished;
    bool m_utf8 = false;
    bool m_alsoNonUtf8 = false;
    bool m_plural = false;
};

// True when context, source text and plural source text are equal, and the
// comments too unless the source text is empty (such a message stands for its
// whole context).
bool sameMessage(const CatalogMessage &a, const CatalogMessage &b);

// a.allLocations() == b.allLocations(), mostly without building the lists.
bool sameLocations(const CatalogMessage &a, const CatalogMessage &b);

// Hash of comment, source text, context and plural source text, combined by
// exclusive or. Messages for which sameMessage holds and whose comments are
// equal hash alike.
uint messageHash(const CatalogMessage &message);

// Holds only implicitly shared Qt containers, a shared data pointer and plain
// values, so lists may move messages in memory as raw bytes when they grow.
Q_DECLARE_TYPEINFO(CatalogMessage, Q_RELOCATABLE_TYPE);
