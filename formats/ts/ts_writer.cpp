// SPDX-License-Identifier: Apache-2.0
// TS writer. The document is built as UTF-8 in one byte buffer that goes to
// the device whenever it holds about a megabyte, so the device sees few large
// writes and no text codec runs per character.
#include "formats/ts/ts_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/context_groups.h"
#include "catalog/message_catalog.h"
#include "catalog/text_codec.h"
#include "fileio/write_all.h"
#include "formats/ts/ts_settings.h"
#include "formats/ts/ts_text_escaping.h"

#include <QHash>
#include <QIODevice>
#include <QRegExp>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <charconv>
#include <cstring>
#include <vector>

namespace {

constexpr qsizetype FlushThreshold = 1 << 20;

class TsDocumentWriter {
public:
    TsDocumentWriter(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options,
        TsVersion version);
    bool write();

private:
    using MessageGroup = std::vector<const CatalogMessage *>;

    // False, with the text, when an attribute value or an extra key cannot
    // be held.
    bool checkPlainTexts();
    bool checkPlainText(const char *what, const QString &text);
    bool checkExtraKeys(const ExtraMap &extras);
    // 1.1 with a legacy codec: true when the codec cannot carry the
    // message's context, source or comment.
    bool needsUtf8(const CatalogMessage &message);
    bool legacyKeeps(const QString &text);
    bool writesUtf8(const CatalogMessage &message)
    {
        return message.isUtf8() || needsUtf8(message);
    }
    void writeHead();
    void writeContext(const QString &name, const MessageGroup &messages);
    void writeMessage(const CatalogMessage &message, bool passUtf8);
    void writeLocations(const CatalogMessage &message);
    void writeLocation(const SourceLocation &location, QString &comparisonFile, bool &first);
    void writeTranslation(const CatalogMessage &message);
    void writeTranslationText(const char *indent, QStringView text);
    void writeExtraElements(const char *indent, const ExtraMap &extras);
    void writeTextElement(const char *open, const QString &text, const char *close);
    void writeLegacyText(const QString &text, bool utf8);
    bool isOmittedExtra(const QString &key) const;
    // How a location's file name is written; checked when first met (false,
    // with the text, when it cannot be held).
    struct WrittenName {
        // Relative to the output directory, with forward slashes.
        QString name;
        // The location's start tag up to and with the filename attribute.
        QByteArray namedTag;
        // Of the name's last line in m_lastLines (names of several files
        // can be the same written name).
        size_t lastLineSlot = 0;
    };
    bool checkWrittenName(const QString &fileName);
    const WrittenName &writtenName(const QString &fileName);
    void flush();
    // Appends to the buffer. Its capacity holds a flush's worth, so this is
    // a copy, without QByteArray::insert's checks for every literal.
    void appendBytes(const char *bytes, qsizetype size)
    {
        const qsizetype at = m_buffer.size();
        if (m_buffer.capacity() - at < size) {
            m_buffer.append(bytes, size);
            return;
        }
        m_buffer.resize(at + size);
        std::memcpy(m_buffer.data() + at, bytes, size_t(size));
    }
    template <qsizetype size> void append(const char (&literal)[size])
    {
        appendBytes(literal, size - 1);
    }

    const MessageCatalog &m_catalog;
    QIODevice &m_device;
    CatalogIoOptions &m_options;
    const TsSettings m_settings;
    const bool m_isVersion20;
    const bool m_codecIsUtf8;
    const bool m_fileIsUtf8;
    // The codec of the 1.1 legacy text form; null when texts are only escaped.
    QTextCodec *m_legacyCodec = nullptr;
    QRegExp m_dropPattern;
    // Document-wide state of the relative location form: the last line per
    // written name (slots by name) and the current file.
    QHash<QString, size_t> m_lastLineSlots;
    std::vector<int> m_lastLines;
    QString m_currentFile;
    // Location file names repeat a lot; relativeFilePath is not cheap.
    QHash<QString, WrittenName> m_writtenNames;
    // The entry of the previous location, found again without hashing its
    // name (locations come in runs of one file); reset by every insertion.
    QString m_lastFileName;
    const WrittenName *m_lastWrittenName = nullptr;
    // Texts the legacy codec carries (true) or not, by text.
    QHash<QString, bool> m_legacyKept;
    QByteArray m_buffer;
    bool m_result = true;
    bool m_writeFailed = false;
};

TsDocumentWriter::TsDocumentWriter(
    const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options, TsVersion version)
    : m_catalog(catalog)
    , m_device(device)
    , m_options(options)
    , m_settings(options.formatSettings<TsSettings>())
    , m_isVersion20(version == TsVersion::Ts20)
    , m_codecIsUtf8(catalog.codecName() == "UTF-8")
    , m_fileIsUtf8(m_isVersion20 || m_codecIsUtf8)
    , m_dropPattern(
          m_settings.omittedExtraKeys.join(QLatin1Char('|')), Qt::CaseSensitive, QRegExp::RegExp)
{
    if (!m_fileIsUtf8)
        m_legacyCodec = textCodecForName(catalog.codecName());
    m_buffer.reserve(FlushThreshold + FlushThreshold / 4);
}

// Equal texts, at once when both share one string (the common case for
// file names).
bool isSameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Shows a text in a diagnostic with its control characters as \x.. escapes.
QString visibleText(const QString &text)
{
    QString result;
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character == QLatin1Char('\\'))
            result += QStringLiteral("\\x%1").arg(character.unicode(), 2, 16, QLatin1Char('0'));
        else
            result += character;
    }
    return result;
}

bool TsDocumentWriter::checkPlainText(const char *what, const QString &text)
{
    const qsizetype position = firstUnholdableInPlainText(text);
    if (position < 0)
        return true;
    m_options.addDiagnostic(
        QStringLiteral("Cannot write TS file: %1 \"%2\" holds U+%3, which a TS file cannot hold "
                       "there")
            .arg(QLatin1String(what), visibleText(text))
            .arg(text.at(position).unicode(), 4, 16, QLatin1Char('0')));
    return false;
}

// An extra key becomes part of an element name; the XML reader decides
// what it reads back as that name.
bool TsDocumentWriter::checkExtraKeys(const ExtraMap &extras)
{
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        if (isOmittedExtra(it.key()))
            continue;
        const QString name = QLatin1String("extra-") + it.key();
        QXmlStreamReader reader(QLatin1Char('<') + name + QLatin1String("/>"));
        reader.readNext();
        reader.readNext();
        if (!reader.hasError() && reader.isStartElement() && reader.name() == name)
            continue;
        m_options.addDiagnostic(
            QStringLiteral("Cannot write TS file: extra key \"%1\" is not a valid element name")
                .arg(visibleText(it.key())));
        return false;
    }
    return true;
}

bool TsDocumentWriter::checkPlainTexts()
{
    if (!checkPlainText("target language", m_catalog.targetLanguage()))
        return false;
    if (m_isVersion20) {
        if (!checkPlainText("source language", m_catalog.sourceLanguage())
            || !checkExtraKeys(m_catalog.extras()))
            return false;
    }
    const bool withLocations = m_catalog.locationStyle() != LocationStyle::Omitted;
    for (const CatalogMessage &message : m_catalog.messages()) {
        if (!isWrittenToTranslationSources(message))
            continue;
        if (!checkPlainText("message id", message.id()))
            return false;
        if (m_isVersion20 && !checkExtraKeys(message.extras()))
            return false;
        if (!withLocations || message.fileName().isEmpty())
            continue;
        if (!checkWrittenName(message.fileName()))
            return false;
        for (const SourceLocation &location : message.extraLocations()) {
            if (!checkWrittenName(location.fileName))
                return false;
        }
    }
    return true;
}

bool TsDocumentWriter::legacyKeeps(const QString &text)
{
    auto it = m_legacyKept.constFind(text);
    if (it == m_legacyKept.cend())
        it = m_legacyKept.insert(text, legacyCodecKeeps(escapeText(text), m_legacyCodec));
    return *it;
}

bool TsDocumentWriter::needsUtf8(const CatalogMessage &message)
{
    if (m_legacyCodec == nullptr)
        return false;
    return !legacyKeeps(message.context()) || !legacyKeeps(message.sourceText())
        || !legacyKeeps(message.comment());
}

bool TsDocumentWriter::write()
{
    // Nothing is written unless all of it can be.
    if (!checkPlainTexts())
        return false;
    writeHead();

    for (const ContextGroup &group : contextGroups(m_catalog, m_settings.sortByContext))
        writeContext(group.name, group.messages);
    append("</TS>\n");
    flush();
    return m_result && !m_writeFailed;
}

void TsDocumentWriter::writeHead()
{
    append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n");
    m_buffer += m_isVersion20 ? "<TS version=\"2.0\"" : "<TS version=\"1.1\"";
    const QString &target = m_catalog.targetLanguage();
    if (!target.isEmpty() && target != QLatin1String("C")) {
        append(" language=\"");
        appendEscapedAttributeUtf8(m_buffer, target);
        m_buffer += '"';
    }
    const QString &source = m_catalog.sourceLanguage();
    if (m_isVersion20 && !source.isEmpty() && source != QLatin1String("C")) {
        append(" sourcelanguage=\"");
        appendEscapedAttributeUtf8(m_buffer, source);
        m_buffer += '"';
    }
    append(">\n");
    if (m_catalog.codecName() != "ISO-8859-1") {
        append("<defaultcodec>");
        m_buffer += m_catalog.codecName();
        append("</defaultcodec>\n");
    }
    if (m_isVersion20)
        writeExtraElements("    ", m_catalog.extras());
}

void TsDocumentWriter::writeContext(const QString &name, const MessageGroup &messages)
{
    // A context name the codec cannot carry marks every message of the
    // context, the first one included.
    const bool firstIsUtf8 = writesUtf8(*messages.front());
    m_buffer += !m_fileIsUtf8 && firstIsUtf8 ? "<context encoding=\"UTF-8\">\n" : "<context>\n";
    append("    <name>");
    writeLegacyText(name, firstIsUtf8 || m_fileIsUtf8);
    append("</name>\n");
    for (const CatalogMessage *message : messages) {
        const bool needed = needsUtf8(*message);
        writeMessage(*message, message->isUtf8() || needed);
        // Version 1.1 writes a message that is both UTF-8 and not a second
        // time, in the codec's form, when the codec can carry it.
        if (!m_isVersion20 && message->isUtf8() && message->isAlsoNonUtf8() && !needed)
            writeMessage(*message, false);
        if (m_buffer.size() >= FlushThreshold)
            flush();
    }
    append("</context>\n");
}

void TsDocumentWriter::writeMessage(const CatalogMessage &message, bool passUtf8)
{
    append("    <message");
    if (!message.id().isEmpty()) {
        append(" id=\"");
        appendEscapedAttributeUtf8(m_buffer, message.id());
        m_buffer += '"';
    }
    if (!m_codecIsUtf8) {
        if (!m_isVersion20) {
            if (passUtf8)
                append(" encoding=\"UTF-8\"");
        } else if (message.isUtf8()) {
            m_buffer += message.isAlsoNonUtf8() ? " utf8=\"both\"" : " utf8=\"true\"";
        }
    }
    if (message.isPlural())
        append(" numerus=\"yes\"");
    append(">\n");

    writeLocations(message);

    append("        <source>");
    writeLegacyText(message.sourceText(), passUtf8);
    append("</source>\n");
    if (m_isVersion20 && !message.oldSourceText().isEmpty())
        writeTextElement("        <oldsource>", message.oldSourceText(), "</oldsource>\n");
    if (!message.comment().isEmpty()) {
        append("        <comment>");
        writeLegacyText(message.comment(), passUtf8);
        append("</comment>\n");
    }
    if (m_isVersion20) {
        if (!message.oldComment().isEmpty())
            writeTextElement("        <oldcomment>", message.oldComment(), "</oldcomment>\n");
        if (!message.extraComment().isEmpty())
            writeTextElement("        <extracomment>", message.extraComment(), "</extracomment>\n");
        if (!message.translatorComment().isEmpty())
            writeTextElement("        <translatorcomment>", message.translatorComment(),
                "</translatorcomment>\n");
    }

    writeTranslation(message);

    if (m_isVersion20)
        writeExtraElements("        ", message.extras());
    if (!message.userData().isEmpty())
        writeTextElement("        <userdata>", message.userData(), "</userdata>\n");
    append("    </message>\n");
}

void TsDocumentWriter::writeLocations(const CatalogMessage &message)
{
    if (m_catalog.locationStyle() == LocationStyle::Omitted || message.fileName().isEmpty())
        return;
    // Only a message's first location may change the current file; the
    // others are compared with the file named just before them.
    QString comparisonFile = m_currentFile;
    bool first = true;
    writeLocation(
        SourceLocation { message.fileName(), message.lineNumber() }, comparisonFile, first);
    for (const SourceLocation &location : message.extraLocations())
        writeLocation(location, comparisonFile, first);
}

void TsDocumentWriter::writeLocation(
    const SourceLocation &location, QString &comparisonFile, bool &first)
{
    const WrittenName &written = writtenName(location.fileName);
    // Room for "+" or "-" and the digits of any 64-bit value.
    char line[24];
    char *lineEnd = line;
    bool named = true;
    if (m_catalog.locationStyle() == LocationStyle::Relative) {
        if (location.lineNumber != -1) {
            int &lastLine = m_lastLines[written.lastLineSlot];
            // In 64 bits: the distance between two int lines can exceed int.
            const qint64 delta = qint64(location.lineNumber) - lastLine;
            if (delta >= 0)
                *lineEnd++ = '+';
            lineEnd = std::to_chars(lineEnd, line + sizeof line, delta).ptr;
            lastLine = location.lineNumber;
        }
        if (!isSameText(written.name, comparisonFile)) {
            if (first)
                m_currentFile = written.name;
            comparisonFile = written.name;
        } else {
            named = false;
        }
        first = false;
    } else if (location.lineNumber != -1) {
        lineEnd = std::to_chars(line, line + sizeof line, location.lineNumber).ptr;
    }

    if (named && !written.name.isEmpty())
        m_buffer += written.namedTag;
    else
        append("        <location");
    if (lineEnd != line) {
        append(" line=\"");
        m_buffer.append(line, lineEnd - line);
        m_buffer += '"';
    }
    append("/>\n");
}

void TsDocumentWriter::writeTranslation(const CatalogMessage &message)
{
    append("        <translation");
    if (message.type() == MessageState::Unfinished)
        append(" type=\"unfinished\"");
    else if (message.type() == MessageState::Obsolete)
        append(" type=\"obsolete\"");

    if (message.isPlural()) {
        m_buffer += '>';
        const QStringList forms
            = m_catalog.fitTranslationsNotingCuts(message, m_options, &m_result);
        for (const QString &form : forms) {
            append("\n            <numerusform");
            writeTranslationText("            ", form);
            append("</numerusform>");
        }
        append("\n        ");
    } else {
        const QStringList &translations = message.translations();
        writeTranslationText(
            "        ", translations.isEmpty() ? QStringView() : QStringView(translations.first()));
    }
    append("</translation>\n");
}

void TsDocumentWriter::writeTranslationText(const char *indent, QStringView text)
{
    const QChar separator(LengthVariantSeparator);
    if (!text.contains(separator)) {
        m_buffer += '>';
        appendEscapedUtf8(m_buffer, text);
        return;
    }
    append(" variants=\"yes\">");
    // Empty pieces are kept: a leading, trailing or doubled separator stands
    // for an empty variant.
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(separator, start);
        append("\n    ");
        m_buffer += indent;
        append("<lengthvariant>");
        appendEscapedUtf8(m_buffer, text.mid(start, end < 0 ? -1 : end - start));
        append("</lengthvariant>");
        if (end < 0)
            break;
        start = end + 1;
    }
    m_buffer += '\n';
    m_buffer += indent;
}

void TsDocumentWriter::writeExtraElements(const char *indent, const ExtraMap &extras)
{
    // QMap iterates in key order, which makes the output deterministic.
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        if (isOmittedExtra(it.key()))
            continue;
        const QByteArray key = it.key().toUtf8();
        m_buffer += indent;
        append("<extra-");
        m_buffer += key;
        m_buffer += '>';
        appendEscapedUtf8(m_buffer, it.value());
        append("</extra-");
        m_buffer += key;
        append(">\n");
    }
}

void TsDocumentWriter::writeTextElement(const char *open, const QString &text, const char *close)
{
    m_buffer += open;
    appendEscapedUtf8(m_buffer, text);
    m_buffer += close;
}

void TsDocumentWriter::writeLegacyText(const QString &text, bool utf8)
{
    if (m_legacyCodec != nullptr && !utf8)
        appendLegacyCodecText(m_buffer, escapeText(text), m_legacyCodec);
    else
        appendEscapedUtf8(m_buffer, text);
}

bool TsDocumentWriter::isOmittedExtra(const QString &key) const
{
    // The empty pattern matches exactly the empty key; no need to run it.
    if (m_settings.omittedExtraKeys.isEmpty())
        return key.isEmpty();
    return m_dropPattern.exactMatch(key);
}

bool TsDocumentWriter::checkWrittenName(const QString &fileName)
{
    if (m_writtenNames.contains(fileName))
        return true;
    QString name = m_options.outputDir.relativeFilePath(fileName);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The first name that cannot be held ends the write before it starts.
    const bool holdable = checkPlainText("file name", name);
    WrittenName written;
    written.namedTag = "        <location filename=\"";
    appendEscapedAttributeUtf8(written.namedTag, name);
    written.namedTag += '"';
    auto slot = m_lastLineSlots.constFind(name);
    if (slot == m_lastLineSlots.cend()) {
        slot = m_lastLineSlots.insert(name, m_lastLines.size());
        m_lastLines.push_back(0);
    }
    written.lastLineSlot = *slot;
    written.name = name;
    m_writtenNames.insert(fileName, written);
    // Inserting may move the entries.
    m_lastWrittenName = nullptr;
    return holdable;
}

const TsDocumentWriter::WrittenName &TsDocumentWriter::writtenName(const QString &fileName)
{
    if (m_lastWrittenName && isSameText(fileName, m_lastFileName))
        return *m_lastWrittenName;
    auto it = m_writtenNames.find(fileName);
    if (it == m_writtenNames.end()) {
        checkWrittenName(fileName); // all were checked before the write
        it = m_writtenNames.find(fileName);
    }
    m_lastFileName = fileName;
    m_lastWrittenName = &*it;
    return *it;
}

void TsDocumentWriter::flush()
{
    // A short write is retried with the rest: a file that reaches a limit
    // takes what fits, and only the next write fails with the device's
    // reason. A failed write would leave a cut document behind a true
    // result; it is reported, and nothing more is written.
    if (!m_writeFailed && !writeAllToDevice(m_device, m_buffer.constData(), m_buffer.size())) {
        m_writeFailed = true;
        m_options.addDiagnostic(
            QStringLiteral("Cannot write TS file: %1").arg(m_device.errorString()));
    }
    m_buffer.resize(0);
}

} // namespace

bool writeTsFile(
    const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options, TsVersion version)
{
    TsDocumentWriter writer(catalog, device, options, version);
    return writer.write();
}
