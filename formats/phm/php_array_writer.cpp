// SPDX-License-Identifier: Apache-2.0
// PHP array writer: groups the written messages by context and source text,
// then writes one line per source text.
#include "formats/phm/php_array_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/plural_rules.h"
#include "fileio/write_all.h"
#include "formats/phm/compiled_message_selection.h"
#include "formats/phm/phm_settings.h"
#include "formats/php/generated_file_marker.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QStringConverter>

#include <cstring>
#include <vector>

namespace {

// The counts whose form index the file lists, from 0: those a page shows
// most; a larger count has its form computed by the runtime.
constexpr int countTableSize = 1000;

// The messages of one source text in one context, one per distinct comment.
struct SourceGroup {
    const QString *sourceText;
    std::vector<const CatalogMessage *> messages;
};

struct ContextGroup {
    const QString *context;
    std::vector<SourceGroup> sources;
    QHash<QStringView, int> sourceIndex;
};

std::vector<ContextGroup> groupMessages(const QList<CatalogMessage> &messages, bool skipUnfinished)
{
    std::vector<ContextGroup> contexts;
    QHash<QStringView, int> contextIndex;
    for (const CatalogMessage &message : messages) {
        if (!isWritten(chooseCompiledMessage(message, skipUnfinished)))
            continue;
        auto context = contextIndex.constFind(message.context());
        if (context == contextIndex.constEnd()) {
            context = contextIndex.insert(message.context(), int(contexts.size()));
            contexts.push_back({ &message.context(), {}, {} });
        }
        ContextGroup &group = contexts[size_t(context.value())];
        auto source = group.sourceIndex.constFind(message.sourceText());
        if (source == group.sourceIndex.constEnd()) {
            source = group.sourceIndex.insert(message.sourceText(), int(group.sources.size()));
            group.sources.push_back({ &message.sourceText(), {} });
        }
        std::vector<const CatalogMessage *> &sameSource
            = group.sources[size_t(source.value())].messages;
        bool known = false;
        for (const CatalogMessage *other : sameSource)
            known = known || other->comment() == message.comment();
        if (!known)
            sameSource.push_back(&message);
    }
    return contexts;
}

// Buffers the output and hands it to the device in large pieces; stops at
// the first refused write.
class LiteralWriter {
public:
    explicit LiteralWriter(QIODevice &device)
        : m_device(device)
        , m_encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
    {
        m_buffer.reserve(chunkSize + 4096);
    }

    void raw(const char *text) { m_buffer.append(text); }
    void raw(const QByteArray &bytes) { m_buffer.append(bytes); }

    // The text as a single-quoted literal. The text is encoded straight into
    // the buffer; only a text that holds a quote or a backslash (few do) is
    // copied once more, in runs between the bytes that take an escape.
    void literal(QStringView text)
    {
        const qsizetype start = m_buffer.size() + 1;
        m_buffer.resize(start + m_encoder.requiredSpace(text.size()));
        m_buffer[start - 1] = '\'';
        char *begin = m_buffer.data() + start;
        const char *end = m_encoder.appendToBuffer(begin, text);
        const size_t length = size_t(end - begin);
        m_buffer.resize(start + qsizetype(length));
        if (std::memchr(begin, '\'', length) || std::memchr(begin, '\\', length))
            escapeFrom(start);
        m_buffer.append('\'');
        if (m_buffer.size() >= chunkSize)
            flush();
    }

    bool finish()
    {
        flush();
        return !m_failed;
    }

private:
    static constexpr qsizetype chunkSize = qsizetype(256) * 1024;

    // Puts a backslash before every quote and backslash from m_buffer[start]
    // on.
    void escapeFrom(qsizetype start)
    {
        m_escaped.resize(m_buffer.size() - start);
        std::memcpy(m_escaped.data(), m_buffer.constData() + start, size_t(m_escaped.size()));
        m_buffer.truncate(start);
        const char *run = m_escaped.constData();
        const char *const end = run + m_escaped.size();
        for (const char *byte = run; byte != end; ++byte) {
            if (*byte != '\'' && *byte != '\\')
                continue;
            m_buffer.append(run, byte - run);
            m_buffer.append('\\');
            run = byte;
        }
        m_buffer.append(run, end - run);
    }

    void flush()
    {
        if (!m_failed)
            m_failed = !writeAllToDevice(m_device, m_buffer.constData(), m_buffer.size());
        m_buffer.resize(0); // keeps the allocation
    }

    QIODevice &m_device;
    QStringEncoder m_encoder;
    QByteArray m_buffer;
    QByteArray m_escaped;
    bool m_failed = false;
};

void writeForms(LiteralWriter &writer, const CatalogMessage &message)
{
    const QStringList &translations = message.translations();
    if (!message.isPlural()) {
        writer.literal(translations.isEmpty() ? QStringView() : QStringView(translations.first()));
        return;
    }
    writer.raw("[");
    for (qsizetype i = 0; i < translations.size(); ++i) {
        if (i != 0)
            writer.raw(", ");
        writer.literal(translations.at(i));
    }
    writer.raw("]");
}

void writeEntry(LiteralWriter &writer, const SourceGroup &source)
{
    writer.literal(*source.sourceText);
    writer.raw(" => ");
    const CatalogMessage &first = *source.messages.front();
    if (source.messages.size() == 1 && first.comment().isEmpty() && !first.isPlural()
        && !first.translation().isEmpty()) {
        writeForms(writer, first);
    } else {
        writer.raw("[");
        for (size_t i = 0; i < source.messages.size(); ++i) {
            if (i != 0)
                writer.raw(", ");
            writer.literal(source.messages[i]->comment());
            writer.raw(" => ");
            writeForms(writer, *source.messages[i]);
        }
        writer.raw("]");
    }
    writer.raw(",\n");
}

// The row of the plural-form table for the language, -1 when the table has
// none (one form, as the TS writer gives such a language).
int pluralRuleRow(const QString &languageCode)
{
    QLocale::Language language;
    QLocale::Territory country;
    MessageCatalog::splitLanguageCode(languageCode, &language, &country);
    return findPluralRuleRow(language, country);
}

// The form index of every count below countTableSize as one digit each; ""
// when a form index would not fit in a digit (no row of the table has ten
// forms).
QByteArray countFormDigits(int row)
{
    QByteArray digits(countTableSize, '0');
    if (row < 0)
        return digits;
    const PluralSelection selection = pluralSelection(pluralRuleTable()[row]);
    for (int count = 0; count < countTableSize; ++count) {
        const qint64 form = selection.formIndex(count);
        if (form < 0 || form > 9)
            return QByteArray();
        digits[count] = char('0' + form);
    }
    return digits;
}

// One form of the plural index: the text when it holds no "%n", the texts
// around its one "%n" as a pair, and null when the lookup has to take the
// form from the message table (an empty form, or several "%n").
void writeIndexedForm(LiteralWriter &writer, const QString &form)
{
    const qsizetype at = form.indexOf(QLatin1String("%n"));
    if (form.isEmpty() || (at >= 0 && form.indexOf(QLatin1String("%n"), at + 2) >= 0)) {
        writer.raw("null");
    } else if (at < 0) {
        writer.literal(form);
    } else {
        writer.raw("[");
        writer.literal(QStringView(form).left(at));
        writer.raw(", ");
        writer.literal(QStringView(form).mid(at + 2));
        writer.raw("]");
    }
}

// The plural messages without comment, by context and source text, in the
// order of the message table; contexts without one are left out.
void writePluralIndex(LiteralWriter &writer, const std::vector<ContextGroup> &contexts)
{
    for (const ContextGroup &context : contexts) {
        bool opened = false;
        for (const SourceGroup &source : context.sources) {
            const CatalogMessage *plural = nullptr;
            for (const CatalogMessage *message : source.messages) {
                if (message->comment().isEmpty() && message->isPlural())
                    plural = message;
            }
            if (!plural)
                continue;
            if (!opened) {
                writer.literal(*context.context);
                writer.raw(" => [\n");
                opened = true;
            }
            writer.literal(*source.sourceText);
            writer.raw(" => [");
            const QStringList &forms = plural->translations();
            for (qsizetype i = 0; i < forms.size(); ++i) {
                if (i != 0)
                    writer.raw(", ");
                writeIndexedForm(writer, forms.at(i));
            }
            writer.raw("],\n");
        }
        if (opened)
            writer.raw("],\n");
    }
}

} // namespace

bool writePhpArrayFile(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    const std::vector<ContextGroup> contexts
        = groupMessages(catalog.messages(), options.formatSettings<PhmSettings>().skipUnfinished);

    LiteralWriter writer(device);
    const int row = pluralRuleRow(catalog.targetLanguage());
    writer.raw(generatedPhpFileMarker());
    writer.raw("\nreturn ['version' => 1, 'language' => ");
    writer.literal(catalog.targetLanguage());
    writer.raw(", 'plural' => ");
    writer.literal(QString::fromLatin1(row < 0 ? "" : pluralRuleTable()[row].ruleKey));
    writer.raw(",\n'counts' => '");
    writer.raw(countFormDigits(row));
    writer.raw("',\n'messages' => [\n");
    for (const ContextGroup &context : contexts) {
        writer.literal(*context.context);
        writer.raw(" => [\n");
        for (const SourceGroup &source : context.sources)
            writeEntry(writer, source);
        writer.raw("],\n");
    }
    writer.raw("],\n'plurals' => [\n");
    writePluralIndex(writer, contexts);
    writer.raw("]];\n");
    return writer.finish();
}
