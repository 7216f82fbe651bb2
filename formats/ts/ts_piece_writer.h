// SPDX-License-Identifier: Apache-2.0
// The TS writer's work in pieces: a piece is a run of consecutive messages
// of the document (cut anywhere, also inside a context), checked and written
// into bytes of its own, so that the pieces of one document can be written
// on several threads and joined in order (ts_writer.cpp).
//
// A piece needs nothing that the pieces before it write, except in the
// relative location form: a location's line is a delta from the last line
// written for the same file, and whether it names its file depends on the
// file named just before. A piece leaves out the location elements that
// depend on earlier pieces and lists them as pending, with its own state at
// its end, and the join writes them when it knows what came before. Every
// other text of a piece is final.
#pragma once

#include "catalog/catalog_message.h"
#include "catalog/context_groups.h"
#include "catalog/written_file_name.h"
#include "formats/ts/ts_settings.h"
#include "formats/ts/ts_version.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

class MessageCatalog;
class QTextCodec;

// What all pieces of one document share; only read while pieces are written.
struct TsDocumentShape {
    TsDocumentShape(const MessageCatalog &written, const TsSettings &givenSettings,
        TsVersion version, const QDir &outputDir);

    const MessageCatalog &catalog;
    const TsSettings settings;
    const bool isVersion20;
    const bool codecIsUtf8;
    const bool fileIsUtf8;
    // The codec of the 1.1 legacy text form; null when texts are only escaped.
    QTextCodec *legacyCodec = nullptr;
    // The base of relative locations, as an absolute path (worked out once):
    // each thread makes its own QDir of it (a shared one caches what it
    // resolves).
    const QString outputPath;
    // The catalogue's messages, which the groups point into.
    const CatalogMessage *const messagesStart;
};

// Equal texts, at once when both share one string (the common case for
// file names).
inline bool isSameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// How a location's file name is written.
struct WrittenName {
    // Relative to the output directory, with forward slashes.
    QString name;
    // The location's start tag up to and with the filename attribute.
    QByteArray namedTag;
    // Why the name cannot be written; empty when it can.
    QString failure;
    // Of the name's last line in the relative form (LineSlots).
    size_t slot = 0;
};

// The slots of the relative form's last lines, one per written name (names
// of several files can be the same written name), for all pieces of one
// document; safe to use on several threads at once. Which name gets which
// slot depends on the threads, and nothing written depends on it.
class LineSlots {
public:
    size_t slotOf(const QString &writtenName);
    // The number of slots given out so far.
    size_t count() const { return m_count; }

private:
    // Locked separately, so that threads rarely wait for each other.
    struct Shard {
        std::mutex mutex;
        QHash<QString, size_t> slots;
    };
    static constexpr size_t ShardCount = 64;
    std::array<Shard, ShardCount> m_shards;
    std::atomic<size_t> m_count { 0 };
};

// The written names of a document's location file names, each worked out
// once, with its escaped tag, for the many locations that name it; safe to
// use on several threads at once. The entries stay where they are while the
// table lives.
class WrittenNames {
public:
    explicit WrittenNames(const QString &outputPath);
    const WrittenName &find(const QString &fileName);
    // The number of slots given out so far.
    size_t slotCount() const { return m_slots.count(); }

private:
    // Locked separately, so that threads rarely wait for each other.
    struct Shard {
        std::mutex mutex;
        QHash<QString, const WrittenName *> byFileName;
        std::deque<WrittenName> entries;
    };
    static constexpr size_t ShardCount = 64;
    // The shard of a name, from its last characters (where names of one
    // directory differ) rather than a second full hash.
    static size_t shardOf(const QString &fileName)
    {
        size_t sum = size_t(fileName.size());
        for (qsizetype i = qMax<qsizetype>(0, fileName.size() - 12); i < fileName.size(); ++i)
            sum = sum * 31 + fileName.at(i).unicode();
        return sum % ShardCount;
    }
    const WrittenFileNaming m_naming;
    std::array<Shard, ShardCount> m_shards;
    LineSlots m_slots;
};

// Whether an extra key is left out (TsSettings::omittedExtraKeys). One per
// thread: matching a QRegExp changes it.
class OmittedExtraKeys {
public:
    explicit OmittedExtraKeys(const QStringList &patterns);
    bool contains(const QString &key);

private:
    bool m_patternsGiven;
    QRegExp m_pattern;
};

// The text of the failure when text holds what XML cannot hold as plain
// text; empty when it holds nothing of that kind. what names the field.
QString plainTextFailure(const char *what, const QString &text);
// The failure for the first extra key that cannot be part of an element
// name; empty when there is none.
QString extraKeysFailure(const ExtraMap &extras, OmittedExtraKeys &omitted);

// A location element of the relative form that depends on the pieces before.
struct PendingLocation {
    // Where in the piece's bytes the element belongs.
    qsizetype offset = 0;
    const WrittenName *written = nullptr;
    // The slot of the written name (copied, so that the join does not
    // need to look at the entry for it).
    size_t slot = 0;
    int lineNumber = -1;
    // False for the piece's first location: whether it names its file
    // depends on the file named last before the piece.
    bool namedKnown = true;
    bool named = false;
};

// Which messages a piece holds: count written messages from the message at
// firstMessage of the group at firstGroup on, in document order. The first
// piece also holds the document's head and knows the state at its start
// (so it has nothing pending), the last one holds the end.
struct TsPieceRange {
    size_t firstGroup = 0;
    size_t firstMessage = 0;
    size_t count = 0;
    bool first = false;
    bool last = false;
};

struct TsPiece {
    QByteArray bytes;
    // In the order of their offsets.
    std::vector<PendingLocation> pending;
    // The notices of removed plural forms, in message order.
    QStringList diagnostics;
    bool formsKept = true;
    // The relative form's state at the end of the piece: the last line of
    // each slot the piece wrote a line for, and the file named last (when
    // the piece has a location at all).
    std::vector<std::pair<size_t, int>> lastLines;
    QString currentFile;
    bool currentFileSet = false;
    // Of the piece's messages, the one first in catalogue order that holds
    // a text that cannot be written (its index in the catalogue, or -1), and
    // its first such text.
    qsizetype failedMessage = -1;
    QString failure;
};

// The piece's messages with the context tags around them (a context's start
// tag with its first message, its end tag with its last), and the checks
// of their texts.
TsPiece writeTsPiece(const TsDocumentShape &shape, const std::vector<ContextGroup> &groups,
    const TsPieceRange &range, WrittenNames &names);
// Appends a pending location once the state before its piece is known: the
// file named last before the piece and the last line written for the
// location's written name.
void appendPendingLocation(
    QByteArray &out, const PendingLocation &location, const QString &currentFile, int lastLine);
