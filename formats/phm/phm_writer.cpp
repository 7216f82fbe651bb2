// SPDX-License-Identifier: Apache-2.0
// PHM writer: one pass over the catalogue selects the messages, encodes
// their texts and computes their hashes; one pass over the sorted selection
// writes the file.
//
// The buckets come in hash order, which visits the catalogue in random
// order. The texts are therefore encoded into one compact arena in
// catalogue order first, so the writing pass copies bytes from it instead of
// chasing each message's strings across the heap. The same bytes feed the
// CRC, so every text is encoded once and the hash matches the file exactly.
#include "formats/phm/phm_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/phm/compiled_message_selection.h"
#include "formats/phm/phm_settings.h"
#include "formats/phm/php_serialize_writer.h"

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
    TextArena texts;
    CompiledMessageCounts counts;
};

quint64 sortKey(qint32 hash, quint32 position)
{
    return (quint64(quint32(hash) ^ 0x80000000u) << 32) | position;
}

void selectMessages(
    const QList<CatalogMessage> &messages, bool skipUnfinished, Selection &selection)
{
    selection.messages.reserve(size_t(messages.size()));
    QHash<QString, ContextEntry> contextEntries;
    TextArena contextTexts;
    // TS files keep a context's messages together, so remembering the last
    // context saves nearly all lookups in the context table.
    QString lastContext;
    ContextEntry lastEntry = { -1, 0 };

    for (int i = 0; i < messages.size(); ++i) {
        const CatalogMessage &message = messages.at(i);
        const CompiledMessageChoice choice = chooseCompiledMessage(message, skipUnfinished);
        selection.counts.add(choice);
        if (!isWritten(choice))
            continue;

        ContextEntry context = { -1, 0 };
        if (!message.context().isEmpty()) {
            if (lastEntry.index < 0 || message.context() != lastContext) {
                auto it = contextEntries.constFind(message.context());
                if (it == contextEntries.constEnd()) {
                    const quint32 crc = contextTexts.crc(contextTexts.add(message.context()));
                    it = contextEntries.insert(
                        message.context(), { int(selection.contexts.size()), crc });
                    selection.contexts.append(message.context());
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
        entry.sourceText = selection.texts.add(message.sourceText());
        entry.comment = selection.texts.add(message.comment());
        entry.translation = selection.texts.add(
            translations.isEmpty() ? QStringView() : QStringView(translations.first()));
        // The CRC of an empty text is 0, so empty parts need no special case.
        entry.hash = qint32(selection.texts.crc(entry.sourceText) ^ context.crc
            ^ selection.texts.crc(entry.comment));
        selection.messages.push_back(entry);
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
    const TextArena &texts = selection.texts;
    writer.beginArray(4 * qsizetype(last - first));
    qint64 key = 0;
    for (size_t i = first; i != last; ++i) {
        const WrittenMessage *entry = &selection.messages[selection.order[i] & 0xFFFFFFFFu];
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
    selectMessages(
        catalog.messages(), options.formatSettings<PhmSettings>().skipUnfinished, selection);

    SerializeWriter writer(device);
    writer.beginArray(2);
    writer.writeString(u"contexts");
    writer.beginArray(selection.contexts.size());
    for (int j = 0; j < selection.contexts.size(); ++j) {
        writer.writeInteger(j);
        writer.writeString(selection.contexts.at(j));
    }
    writer.endArray();

    writer.writeString(u"messages");
    const std::vector<quint64> &order = selection.order;
    writer.beginArray(distinctHashCount(order));
    for (size_t begin = 0; begin < order.size();) {
        size_t end = begin + 1;
        while (end < order.size() && (order[end] >> 32) == (order[begin] >> 32))
            ++end;
        writer.writeInteger(selection.messages[order[begin] & 0xFFFFFFFFu].hash);
        writeBucket(writer, selection, begin, end);
        begin = end;
    }
    writer.endArray();
    writer.endArray();

    // Write errors are not ignored: a half-written file must not be taken for
    // a good one, so the caller can keep the previous file.
    if (!writer.finish())
        return false;

    reportCompiledMessages(selection.counts, options);
    return true;
}
