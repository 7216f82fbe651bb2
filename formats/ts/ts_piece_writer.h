// SPDX-License-Identifier: Apache-2.0
// The TS writer's work in pieces: a piece is a run of consecutive messages
// of the document (cut anywhere, also inside a context), written into bytes
// of its own, so that the pieces of one document can be written on several
// threads and joined in order (ts_writer.cpp).
//
// A piece needs nothing that the pieces before it write, except in the
// relative location form: a location's line is a delta from the last line
// written for the same file, and whether it names its file depends on the
// file named just before. A piece leaves out the location elements that
// depend on earlier pieces and lists them as pending, with its own state at
// its end, and the join writes them when it knows what came before. Every
// other text of a piece is final.
#pragma once

#include "catalog/context_groups.h"
#include "formats/ts/ts_settings.h"
#include "formats/ts/ts_version.h"

#include <QByteArray>
#include <QHash>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class MessageCatalog;
class QTextCodec;

// How a location's file name is written.
struct WrittenName {
    // Relative to the output directory, with forward slashes.
    QString name;
    // The location's start tag up to and with the filename attribute.
    QByteArray namedTag;
    // Of the name's last line in the relative form (names of several files
    // can be the same written name).
    size_t lastLineSlot = 0;
};

// What all pieces of one document share; only read while pieces are written.
struct TsDocumentShape {
    TsDocumentShape(const MessageCatalog &catalog, const TsSettings &settings, TsVersion version);

    const MessageCatalog &catalog;
    const TsSettings settings;
    const bool isVersion20;
    const bool codecIsUtf8;
    const bool fileIsUtf8;
    // The codec of the 1.1 legacy text form; null when texts are only escaped.
    QTextCodec *legacyCodec = nullptr;
    // Every location file name of the written messages: its index by the
    // name as the catalogue holds it, and the name as written.
    QHash<QString, qsizetype> nameIndexes;
    std::vector<WrittenName> writtenNames;
    size_t lastLineSlotCount = 0;
};

// Equal texts, at once when both share one string (the common case for
// file names).
inline bool isSameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Finds the index of a location file name in TsDocumentShape::nameIndexes,
// the previous one again without hashing it (locations come in runs of one
// file); one per thread.
class FileNameFinder {
public:
    explicit FileNameFinder(const TsDocumentShape &shape)
        : m_shape(shape)
    {
    }
    qsizetype indexOf(const QString &fileName)
    {
        if (m_lastIndex < 0 || !isSameText(fileName, m_lastFileName)) {
            m_lastIndex = m_shape.nameIndexes.value(fileName, -1);
            m_lastFileName = fileName;
        }
        return m_lastIndex;
    }

private:
    const TsDocumentShape &m_shape;
    QString m_lastFileName;
    qsizetype m_lastIndex = -1;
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

// A location element of the relative form that depends on the pieces before.
struct PendingLocation {
    // Where in the piece's bytes the element belongs.
    qsizetype offset = 0;
    const WrittenName *written = nullptr;
    int lineNumber = -1;
    // False for the piece's first location: whether it names its file
    // depends on the file named last before the piece.
    bool namedKnown = true;
    bool named = false;
};

// Which messages a piece holds: count written messages from the message at
// firstMessage of the group at firstGroup on, in document order.
struct TsPieceRange {
    size_t firstGroup = 0;
    size_t firstMessage = 0;
    size_t count = 0;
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
};

// The head of the document: XML declaration, TS start tag, codec and the
// catalogue's extras.
void writeTsHead(const TsDocumentShape &shape, QByteArray &out);
// The piece's messages with the context tags around them (a context's start
// tag with its first message, its end tag with its last).
TsPiece writeTsPiece(const TsDocumentShape &shape, const std::vector<ContextGroup> &groups,
    const TsPieceRange &range);
// Appends a pending location once the state before its piece is known: the
// file named last before the piece and the last line written for the
// location's slot.
void appendPendingLocation(
    QByteArray &out, const PendingLocation &location, const QString &currentFile, int lastLine);
