// SPDX-License-Identifier: Apache-2.0
// TS writer. The document is written in pieces of consecutive messages
// (ts_piece_writer.h) on up to TsSettings::writeJobs threads, each piece checking
// its own texts, and the pieces are joined in order into one byte buffer:
// the pending locations are written with the state the pieces before left,
// so the bytes are those of one thread. The device gets the document only
// when it is complete and every text passed its check.
#include "formats/ts/ts_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/context_groups.h"
#include "catalog/message_catalog.h"
#include "fileio/write_all.h"
#include "formats/ts/ts_piece_writer.h"
#include "formats/ts/ts_settings.h"
#include "parallel/parallel_work.h"

#include <QIODevice>

#include <cstring>
#include <vector>

namespace {

// A thread for every so many messages: a thread costs its start and the
// fresh memory it writes into, which a smaller share does not repay.
constexpr size_t MessagesPerThread = 2048;
// Pieces per thread, so that threads that finish early take more.
constexpr size_t PiecesPerThread = 4;

size_t writtenMessageCount(const std::vector<ContextGroup> &groups)
{
    size_t total = 0;
    for (const ContextGroup &group : groups)
        total += group.messages.size();
    return total;
}

// The threads worth using for total messages, at most jobs.
int threadsFor(size_t total, int jobs)
{
    const size_t useful = qMax<size_t>(1, (total + MessagesPerThread - 1) / MessagesPerThread);
    return int(qMin(size_t(qMax(jobs, 1)), useful));
}

// What writing the message costs, roughly: its locations outweigh its
// texts, and the messages met in hundreds of places come together in
// context order.
size_t writingWeight(const CatalogMessage &message)
{
    return 2 + size_t(message.extraLocations().size());
}

// Cuts the written messages, in document order, into pieces of about the
// same writing weight: one for one thread, else a few per thread. There is
// always a piece, the first, which holds the head.
std::vector<TsPieceRange> pieceRanges(const std::vector<ContextGroup> &groups, int threads)
{
    std::vector<TsPieceRange> ranges;
    if (threads <= 1) {
        ranges.emplace_back();
        for (const ContextGroup &group : groups)
            ranges.back().count += group.messages.size();
    } else {
        size_t totalWeight = 0;
        for (const ContextGroup &group : groups) {
            for (const CatalogMessage *message : group.messages)
                totalWeight += writingWeight(*message);
        }
        const size_t pieceCount = size_t(threads) * PiecesPerThread;
        const size_t pieceWeight = qMax<size_t>(1, (totalWeight + pieceCount - 1) / pieceCount);
        TsPieceRange current;
        size_t weight = 0;
        for (size_t group = 0; group < groups.size(); ++group) {
            const std::vector<const CatalogMessage *> &messages = groups[group].messages;
            for (size_t message = 0; message < messages.size(); ++message) {
                if (current.count == 0) {
                    current.firstGroup = group;
                    current.firstMessage = message;
                }
                ++current.count;
                weight += writingWeight(*messages[message]);
                if (weight >= pieceWeight) {
                    ranges.push_back(current);
                    current = TsPieceRange();
                    weight = 0;
                }
            }
        }
        if (current.count != 0 || ranges.empty())
            ranges.push_back(current);
    }
    ranges.front().first = true;
    ranges.back().last = true;
    return ranges;
}

// Joins the pieces in order: writes the pending locations with the state
// the pieces before left, and keeps the first failure in catalogue order
// (after which nothing more is joined). The bytes are put together after
// the last piece, when the document's size is known: the document is one
// allocation, filled by the threads, piece by piece, each where it belongs.
class DocumentJoin {
public:
    DocumentJoin(std::vector<TsPiece> &pieces, const WrittenNames &names)
        : m_pieces(pieces)
        , m_names(names)
        , m_joined(pieces.size())
    {
    }
    void add(size_t index);
    // The whole document, put together on up to jobs threads.
    QByteArray document(const Jobs &jobs);

    // The catalogue index of the first message with a text that cannot be
    // written, or -1, and its text.
    qsizetype failedMessage = -1;
    QString failure;
    QStringList diagnostics;
    bool formsKept = true;

private:
    // The pending locations of one piece, written, each ending where its
    // entry in ends says, and where the piece begins in the document.
    struct Joined {
        QByteArray locations;
        std::vector<qsizetype> ends;
        qsizetype offset = 0;
    };
    std::vector<TsPiece> &m_pieces;
    const WrittenNames &m_names;
    std::vector<Joined> m_joined;
    qsizetype m_size = 0;
    // The last line written for each slot, and the file named last.
    std::vector<int> m_lastLines;
    QString m_currentFile;
};

void DocumentJoin::add(size_t index)
{
    const TsPiece &piece = m_pieces[index];
    if (piece.failedMessage >= 0 && (failedMessage < 0 || piece.failedMessage < failedMessage)) {
        failedMessage = piece.failedMessage;
        failure = piece.failure;
    }
    if (failedMessage >= 0)
        return;
    diagnostics += piece.diagnostics;
    formsKept = formsKept && piece.formsKept;
    Joined &joined = m_joined[index];
    joined.ends.reserve(piece.pending.size());
    // The piece's slots were given out before it was done.
    if (m_lastLines.size() < m_names.slotCount())
        m_lastLines.resize(m_names.slotCount(), 0);
    for (const PendingLocation &location : piece.pending) {
        appendPendingLocation(
            joined.locations, location, m_currentFile, m_lastLines[location.slot]);
        joined.ends.push_back(joined.locations.size());
    }
    for (const auto &[slot, line] : piece.lastLines)
        m_lastLines[slot] = line;
    if (piece.currentFileSet)
        m_currentFile = piece.currentFile;
    joined.offset = m_size;
    m_size += piece.bytes.size() + joined.locations.size();
}

QByteArray DocumentJoin::document(const Jobs &jobs)
{
    // One piece (one thread) is the document as it is.
    if (m_pieces.size() == 1 && m_pieces.front().pending.empty())
        return std::move(m_pieces.front().bytes);
    QByteArray document(m_size, Qt::Uninitialized);
    char *const start = document.data();
    runEach(qsizetype(m_pieces.size()), jobs, [&](qsizetype index) {
        const TsPiece &piece = m_pieces[size_t(index)];
        const Joined &joined = m_joined[size_t(index)];
        char *out = start + joined.offset;
        qsizetype done = 0;
        qsizetype locationsDone = 0;
        const auto copy = [&out](const char *from, qsizetype size) {
            std::memcpy(out, from, size_t(size));
            out += size;
        };
        for (size_t i = 0; i < piece.pending.size(); ++i) {
            copy(piece.bytes.constData() + done, piece.pending[i].offset - done);
            done = piece.pending[i].offset;
            copy(joined.locations.constData() + locationsDone, joined.ends[i] - locationsDone);
            locationsDone = joined.ends[i];
        }
        copy(piece.bytes.constData() + done, piece.bytes.size() - done);
    });
    // Freed here, not on the threads: memory goes back to the allocator
    // arena of the thread that took it, and threads freeing into each
    // other's arenas wait for each other.
    m_pieces.clear();
    return document;
}

} // namespace

bool writeTsFile(
    const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options, TsVersion version)
{
    const TsDocumentShape shape(
        catalog, options.formatSettings<TsSettings>(), version, options.outputDir);
    // Nothing is written unless all of it can be: the head's texts are
    // checked first, the messages' texts by the pieces.
    QString failure = plainTextFailure("target language", catalog.targetLanguage());
    if (failure.isEmpty() && shape.isVersion20) {
        failure = plainTextFailure("source language", catalog.sourceLanguage());
        OmittedExtraKeys omittedExtraKeys(shape.settings.omittedExtraKeys);
        if (failure.isEmpty())
            failure = extraKeysFailure(catalog.extras(), omittedExtraKeys);
    }
    if (!failure.isEmpty()) {
        options.addDiagnostic(failure);
        return false;
    }

    const std::vector<ContextGroup> groups = contextGroups(catalog, shape.settings.sortByContext);
    // The legacy codecs are not known to be safe on several threads at once.
    const size_t total = writtenMessageCount(groups);
    const Jobs jobs = shape.settings.writeJobs.withCount(
        threadsFor(total, shape.legacyCodec ? 1 : resolvedJobCount(shape.settings.writeJobs)));
    const std::vector<TsPieceRange> ranges = pieceRanges(groups, jobs.count);
    WrittenNames names(shape.outputPath);
    std::vector<TsPiece> pieces(ranges.size());
    DocumentJoin join(pieces, names);
    runInOrder(
        qsizetype(ranges.size()), jobs, 4 * qsizetype(jobs.count),
        [&](qsizetype i) {
            pieces[size_t(i)] = writeTsPiece(shape, groups, ranges[size_t(i)], names);
        },
        [&](qsizetype i) {
            join.add(size_t(i));
            return true;
        },
        false);
    if (join.failedMessage >= 0) {
        options.addDiagnostic(join.failure);
        return false;
    }
    options.diagnostics += join.diagnostics;
    if (!deliverDocument(device, join.document(jobs))) {
        options.addDiagnostic(QStringLiteral("Cannot write TS file: %1").arg(device.errorString()));
        return false;
    }
    return join.formsKept;
}
