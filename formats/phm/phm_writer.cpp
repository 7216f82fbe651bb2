// PHM writer: selection of the messages, their hashes and context numbers,
// then one streaming pass that writes the file.
#include "formats/phm/phm_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/phm/php_serialize_writer.h"

#include <QByteArray>
#include <QHash>
#include <QStringConverter>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

// CRC-32 of UTF-8 text with one reused encoding buffer, so hashing a large
// catalogue allocates nothing per message. The encoding is the same as the
// one SerializeWriter writes, so the hash matches the bytes in the file.
class Utf8Crc {
public:
    Utf8Crc()
        : m_encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
    {
    }

    quint32 operator()(QStringView text)
    {
        if (text.isEmpty())
            return 0;
        m_utf8.resize(m_encoder.requiredSpace(text.size()));
        const char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
        const auto *bytes = reinterpret_cast<const Bytef *>(m_utf8.constData());
        return quint32(crc32(0, bytes, uInt(end - m_utf8.constData())));
    }

private:
    QStringEncoder m_encoder;
    QByteArray m_utf8;
};

qint32 messageHash(
    Utf8Crc &crc, const QString &context, const QString &sourceText, const QString &comment)
{
    // The CRC of an empty text is 0, so empty parts need no special case.
    return qint32(crc(sourceText) ^ crc(context) ^ crc(comment));
}

// One message that goes into the file.
struct WrittenMessage {
    qint32 hash;
    int catalogIndex;
    int contextIndex; // -1 for an empty context
};

struct Selection {
    std::vector<WrittenMessage> messages; // sorted by hash, then catalogue order
    QStringList contexts;
    int finished = 0;
    int unfinished = 0;
    int ignored = 0;
};

Selection selectMessages(const QList<CatalogMessage> &messages, bool skipUnfinished)
{
    Selection selection;
    selection.messages.reserve(size_t(messages.size()));
    QHash<QString, int> contextIndexes;
    Utf8Crc crc;
    // TS files keep a context's messages together, so remembering the last
    // context saves nearly all lookups in the context table.
    QString lastContext;
    int lastContextIndex = -1;

    for (int i = 0; i < messages.size(); ++i) {
        const CatalogMessage &message = messages.at(i);
        switch (message.type()) {
        case MessageState::Obsolete:
            continue;
        case MessageState::Finished:
            ++selection.finished;
            break;
        case MessageState::Unfinished:
            if (message.translation().isEmpty()) {
                ++selection.ignored;
                continue;
            }
            if (skipUnfinished)
                continue;
            ++selection.unfinished;
            break;
        }

        int contextIndex = -1;
        const QString &context = message.context();
        if (!context.isEmpty()) {
            if (lastContextIndex < 0 || context != lastContext) {
                auto it = contextIndexes.constFind(context);
                if (it == contextIndexes.constEnd()) {
                    it = contextIndexes.insert(context, int(selection.contexts.size()));
                    selection.contexts.append(context);
                }
                lastContext = context;
                lastContextIndex = it.value();
            }
            contextIndex = lastContextIndex;
        }
        selection.messages.push_back(
            { messageHash(crc, context, message.sourceText(), message.comment()), i,
                contextIndex });
    }

    // Sorting by (hash, index) groups the buckets and keeps catalogue order
    // inside each of them.
    std::sort(selection.messages.begin(), selection.messages.end(),
        [](const WrittenMessage &a, const WrittenMessage &b) {
            return a.hash != b.hash ? a.hash < b.hash : a.catalogIndex < b.catalogIndex;
        });
    return selection;
}

qsizetype distinctHashCount(const std::vector<WrittenMessage> &sorted)
{
    qsizetype count = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i == 0 || sorted[i].hash != sorted[i - 1].hash)
            ++count;
    }
    return count;
}

void writeBucket(SerializeWriter &writer, const QList<CatalogMessage> &messages,
    const WrittenMessage *first, const WrittenMessage *last)
{
    writer.beginArray(4 * (last - first));
    qint64 key = 0;
    for (const WrittenMessage *entry = first; entry != last; ++entry) {
        const CatalogMessage &message = messages.at(entry->catalogIndex);
        writer.writeInteger(key++);
        if (entry->contextIndex < 0)
            writer.writeNull();
        else
            writer.writeInteger(entry->contextIndex);
        writer.writeInteger(key++);
        writer.writeString(message.sourceText());
        writer.writeInteger(key++);
        if (message.comment().isEmpty())
            writer.writeNull();
        else
            writer.writeString(message.comment());
        writer.writeInteger(key++);
        // Only the first translation: the runtime has no plural forms.
        const QStringList &translations = message.translations();
        writer.writeString(
            translations.isEmpty() ? QStringView() : QStringView(translations.first()));
    }
    writer.endArray();
}

} // namespace

qint32 phmMessageHash(const QString &context, const QString &sourceText, const QString &comment)
{
    Utf8Crc crc;
    return messageHash(crc, context, sourceText, comment);
}

bool savePhmFile(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    const QList<CatalogMessage> &messages = catalog.messages();
    const Selection selection = selectMessages(messages, options.skipUnfinished);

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
    writer.beginArray(distinctHashCount(selection.messages));
    const WrittenMessage *entries = selection.messages.data();
    const size_t count = selection.messages.size();
    for (size_t begin = 0; begin < count;) {
        size_t end = begin + 1;
        while (end < count && entries[end].hash == entries[begin].hash)
            ++end;
        writer.writeInteger(entries[begin].hash);
        writeBucket(writer, messages, entries + begin, entries + end);
        begin = end;
    }
    writer.endArray();
    writer.endArray();

    // Write errors are not ignored: a half-written file must not be taken for
    // a good one, so the caller can keep the previous file.
    if (!writer.finish())
        return false;

    if (options.verbose) {
        options.addDiagnostic(
            QStringLiteral("    Generated %1 translation(s) (%2 finished and %3 unfinished)\n")
                .arg(selection.finished + selection.unfinished)
                .arg(selection.finished)
                .arg(selection.unfinished));
        if (selection.ignored != 0) {
            options.addDiagnostic(QStringLiteral("    Ignored %1 untranslated source text(s)\n")
                                      .arg(selection.ignored));
        }
    }
    return true;
}
