// SPDX-License-Identifier: Apache-2.0
// PHM writer: one pass over the catalogue selects the messages, encodes
// their texts and computes their hashes; the sorted selection is written in
// runs of whole buckets on several threads, joined in order.
//
// The buckets come in hash order, which visits the catalogue in random
// order. The texts are therefore encoded into one compact arena in
// catalogue order first, so the writing pass copies bytes from it instead of
// chasing each message's strings across the heap. The same bytes feed the
// CRC, so every text is encoded once and the hash matches the file exactly.
#include "formats/phm/phm_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "fileio/write_all.h"
#include "formats/phm/compiled_message_selection.h"
#include "formats/phm/phm_settings.h"
#include "formats/phm/php_serialize_writer.h"
#include "parallel/parallel_work.h"

#include <QByteArray>
#include <QHash>
#include <QStringConverter>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

quint32 crcOf(const char *bytes, qsizetype length)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes), uInt(length)));
}

// UTF-8 texts back to back; a text is known by its offset and length.
class TextArena {
public:
    TextArena()
        : m_encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
    {
    }

    struct Text {
        qsizetype offset = 0;
        qsizetype length = 0;
    };

    Text add(QStringView text)
    {
        const qsizetype start = m_size;
        const qsizetype needed = start + m_encoder.requiredSpace(text.size());
        // Own doubling, so that growing never has to copy more than rarely;
        // the bytes past m_size are room, never read.
        if (needed > m_bytes.size())
            m_bytes.resize(qMax(needed, 2 * m_bytes.size()));
        const char *end = m_encoder.appendToBuffer(m_bytes.data() + start, text);
        m_size = end - m_bytes.constData();
        return { start, m_size - start };
    }

    const char *data(Text text) const { return m_bytes.constData() + text.offset; }
    quint32 crc(Text text) const { return text.length ? crcOf(data(text), text.length) : 0; }

private:
    QStringEncoder m_encoder;
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

// One message that goes into the file.
struct WrittenMessage {
    qint32 hash;
    int contextIndex; // -1 for an empty context
    int arena; // which arena holds its texts
    TextArena::Text sourceText;
    TextArena::Text comment; // length 0: empty, written as null
    TextArena::Text translation;
};

struct ContextEntry {
    int index;
    quint32 crc;
};

struct Selection {
    std::vector<WrittenMessage> messages; // in catalogue order
    // The file order: the hash (shifted so that unsigned order is signed
    // order) in the high half, the position in messages in the low half.
    std::vector<quint64> order;
    QStringList contexts;
    // The messages are selected in runs on several threads, each run's texts
    // in an arena of its own.
    std::vector<TextArena> texts;
    CompiledMessageCounts counts;
};

quint64 sortKey(qint32 hash, quint32 position)
{
    return (quint64(quint32(hash) ^ 0x80000000u) << 32) | position;
}

// What one run of the catalogue's messages gives, its contexts numbered in
// the order the run meets them.
struct SelectedRun {
    std::vector<WrittenMessage> messages;
    std::vector<const QString *> contexts;
    CompiledMessageCounts counts;
};

void selectRun(const QList<CatalogMessage> &messages, qsizetype from, qsizetype to,
    bool skipUnfinished, int arena, TextArena &texts, SelectedRun &run)
{
    run.messages.reserve(size_t(to - from));
    QHash<QString, ContextEntry> contextEntries;
    TextArena contextTexts;
    // TS files keep a context's messages together, so remembering the last
    // context saves nearly all lookups in the context table.
    QString lastContext;
    ContextEntry lastEntry = { -1, 0 };

    for (qsizetype i = from; i < to; ++i) {
        const CatalogMessage &message = messages.at(i);
        const CompiledMessageChoice choice = chooseCompiledMessage(message, skipUnfinished);
        run.counts.add(choice);
        if (!isWritten(choice))
            continue;

        ContextEntry context = { -1, 0 };
        if (!message.context().isEmpty()) {
            if (lastEntry.index < 0 || message.context() != lastContext) {
                auto it = contextEntries.constFind(message.context());
                if (it == contextEntries.constEnd()) {
                    const quint32 crc = contextTexts.crc(contextTexts.add(message.context()));
                    it = contextEntries.insert(
                        message.context(), { int(run.contexts.size()), crc });
                    run.contexts.push_back(&message.context());
                }
                lastContext = message.context();
                lastEntry = it.value();
            }
            context = lastEntry;
        }

        // Only the first translation: a PHM file has one text per message
        // (the compiled PHP file carries every plural form).
        const QStringList &translations = message.translations();
        WrittenMessage entry;
        entry.contextIndex = context.index;
        entry.arena = arena;
        entry.sourceText = texts.add(message.sourceText());
        entry.comment = texts.add(message.comment());
        entry.translation
            = texts.add(translations.isEmpty() ? QStringView() : QStringView(translations.first()));
        // The CRC of an empty text is 0, so empty parts need no special case.
        entry.hash = qint32(texts.crc(entry.sourceText) ^ context.crc ^ texts.crc(entry.comment));
        run.messages.push_back(entry);
    }
}

void selectMessages(const QList<CatalogMessage> &messages, bool skipUnfinished, const Jobs &jobs,
    Selection &selection)
{
    const qsizetype runCount = chunkCount(messages.size(), jobs, 8192);
    std::vector<SelectedRun> runs(static_cast<size_t>(runCount));
    selection.texts.resize(size_t(runCount));
    runChunks(messages.size(), jobs, 8192, [&](qsizetype run, qsizetype from, qsizetype to) {
        selectRun(messages, from, to, skipUnfinished, int(run), selection.texts[size_t(run)],
            runs[size_t(run)]);
    });

    // The contexts numbered in the order the catalogue meets them, as one
    // run over all messages numbers them.
    QHash<QString, int> contextIndexes;
    size_t written = 0;
    for (const SelectedRun &run : runs)
        written += run.messages.size();
    selection.messages.reserve(written);
    std::vector<int> globalIndexes;
    for (SelectedRun &run : runs) {
        selection.counts.finished += run.counts.finished;
        selection.counts.unfinished += run.counts.unfinished;
        selection.counts.ignored += run.counts.ignored;
        globalIndexes.clear();
        for (const QString *context : run.contexts) {
            auto it = contextIndexes.constFind(*context);
            if (it == contextIndexes.constEnd()) {
                it = contextIndexes.insert(*context, int(selection.contexts.size()));
                selection.contexts.append(*context);
            }
            globalIndexes.push_back(it.value());
        }
        for (WrittenMessage &entry : run.messages) {
            if (entry.contextIndex >= 0)
                entry.contextIndex = globalIndexes[size_t(entry.contextIndex)];
            selection.messages.push_back(entry);
        }
        run = SelectedRun();
    }

    // Sorting (hash, position) pairs groups the buckets and keeps catalogue
    // order inside each of them; plain integers sort fast.
    selection.order.reserve(selection.messages.size());
    for (size_t i = 0; i < selection.messages.size(); ++i)
        selection.order.push_back(sortKey(selection.messages[i].hash, quint32(i)));
    std::sort(selection.order.begin(), selection.order.end());
}

qsizetype distinctHashCount(const std::vector<quint64> &order)
{
    qsizetype count = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || (order[i] >> 32) != (order[i - 1] >> 32))
            ++count;
    }
    return count;
}

void writeText(SerializeWriter &writer, const TextArena &texts, TextArena::Text text)
{
    writer.writeUtf8String(texts.data(text), text.length);
}

// The bucket of the messages at order[first] to order[last - 1].
void writeBucket(SerializeWriter &writer, const Selection &selection, size_t first, size_t last)
{
    writer.beginArray(4 * qsizetype(last - first));
    qint64 key = 0;
    for (size_t i = first; i != last; ++i) {
        const WrittenMessage *entry = &selection.messages[selection.order[i] & 0xFFFFFFFFu];
        const TextArena &texts = selection.texts[size_t(entry->arena)];
        writer.writeInteger(key++);
        if (entry->contextIndex < 0)
            writer.writeNull();
        else
            writer.writeInteger(entry->contextIndex);
        writer.writeInteger(key++);
        writeText(writer, texts, entry->sourceText);
        writer.writeInteger(key++);
        if (entry->comment.length == 0)
            writer.writeNull();
        else
            writeText(writer, texts, entry->comment);
        writer.writeInteger(key++);
        writeText(writer, texts, entry->translation);
    }
    writer.endArray();
}

} // namespace

qint32 phmMessageHash(const QString &context, const QString &sourceText, const QString &comment)
{
    TextArena texts;
    return qint32(texts.crc(texts.add(sourceText)) ^ texts.crc(texts.add(context))
        ^ texts.crc(texts.add(comment)));
}

bool savePhmFile(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    Selection selection;
    const PhmSettings settings = options.formatSettings<PhmSettings>();
    selectMessages(catalog.messages(), settings.skipUnfinished, settings.jobs, selection);
    const std::vector<quint64> &order = selection.order;

    // The file in parts: the head, the buckets in runs written on several
    // threads, the end; joined in order.
    std::vector<QByteArray> parts;
    SerializeWriter head;
    head.beginArray(2);
    head.writeString(u"contexts");
    head.beginArray(selection.contexts.size());
    for (int j = 0; j < selection.contexts.size(); ++j) {
        head.writeInteger(j);
        head.writeString(selection.contexts.at(j));
    }
    head.endArray();
    head.writeString(u"messages");
    head.beginArray(distinctHashCount(order));
    parts.push_back(head.takeBytes());

    // A run starts where a bucket starts, so that each bucket is in one run.
    const auto bucketStart = [&order](size_t i) {
        while (i > 0 && i < order.size() && (order[i] >> 32) == (order[i - 1] >> 32))
            ++i;
        return i;
    };
    const qsizetype runs = chunkCount(qsizetype(order.size()), settings.jobs, 8192);
    parts.resize(size_t(1 + runs));
    runChunks(qsizetype(order.size()), settings.jobs, 8192,
        [&](qsizetype run, qsizetype from, qsizetype to) {
            SerializeWriter writer;
            const size_t end = bucketStart(size_t(to));
            for (size_t begin = bucketStart(size_t(from)); begin < end;) {
                size_t last = begin + 1;
                while (last < end && (order[last] >> 32) == (order[begin] >> 32))
                    ++last;
                writer.writeInteger(selection.messages[order[begin] & 0xFFFFFFFFu].hash);
                writeBucket(writer, selection, begin, last);
                begin = last;
            }
            parts[size_t(1 + run)] = writer.takeBytes();
        });

    SerializeWriter end;
    end.endArray();
    end.endArray();
    parts.push_back(end.takeBytes());
    QByteArray document = joinParts(parts, settings.jobs);
    parts.clear();

    // Write errors are not ignored: a half-written file must not be taken for
    // a good one, so the caller can keep the previous file.
    if (!deliverDocument(device, document))
        return false;

    reportCompiledMessages(selection.counts, options);
    return true;
}
