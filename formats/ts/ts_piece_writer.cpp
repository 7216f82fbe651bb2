// SPDX-License-Identifier: Apache-2.0
// The writer of one piece of a TS document (ts_piece_writer.h): the messages
// of the piece as UTF-8 in one byte buffer, no text codec run per character,
// and the checks of the texts that a TS file can only hold as plain text.
#include "formats/ts/ts_piece_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/text_codec.h"
#include "formats/ts/ts_text_escaping.h"

#include <QTextCodec>
#include <QXmlStreamReader>

#include <charconv>
#include <cstring>

namespace {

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

// Room for "+" or "-" and the digits of any 64-bit value.
constexpr size_t LineTextSize = 24;

// A location element: the start tag with the file name when named (and the
// name is not empty), the line attribute when there is a line text.
// Appends to out; a plain copy while its capacity lasts, without
// QByteArray::append's checks for every literal.
Q_ALWAYS_INLINE void appendBytes(QByteArray &out, const char *bytes, qsizetype size)
{
    const qsizetype at = out.size();
    if (out.capacity() - at < size) {
        out.append(bytes, size);
        return;
    }
    out.resize(at + size);
    std::memcpy(out.data() + at, bytes, size_t(size));
}

template <qsizetype size>
Q_ALWAYS_INLINE void appendLiteral(QByteArray &out, const char (&literal)[size])
{
    appendBytes(out, literal, size - 1);
}

void appendLocation(
    QByteArray &out, const WrittenName &written, bool named, const char *lineText, size_t length)
{
    if (named && !written.name.isEmpty())
        appendBytes(out, written.namedTag.constData(), written.namedTag.size());
    else
        appendLiteral(out, "        <location");
    if (length != 0) {
        appendLiteral(out, " line=\"");
        appendBytes(out, lineText, qsizetype(length));
        appendLiteral(out, "\"/>\n");
    } else {
        appendLiteral(out, "/>\n");
    }
}

// The line attribute's text of the relative form, "+3" or "-2"; returns its
// end. In 64 bits: the distance between two int lines can exceed int.
char *putLineDelta(char *out, qint64 delta)
{
    if (delta >= 0)
        *out++ = '+';
    return std::to_chars(out, out + LineTextSize - 1, delta).ptr;
}

class TsPieceWriter {
public:
    TsPieceWriter(const TsDocumentShape &shape, TsPiece &piece, WrittenNames &names);
    void writeRange(const std::vector<ContextGroup> &groups, const TsPieceRange &range);
    void writeHead();
    // The relative form's state at the end of the piece.
    void finish();

private:
    // 1.1 with a legacy codec: true when the codec cannot carry the
    // message's context, source or comment.
    bool needsUtf8(const CatalogMessage &message);
    bool legacyKeeps(const QString &text);
    bool writesUtf8(const CatalogMessage &message)
    {
        return message.isUtf8() || needsUtf8(message);
    }
    void writeContextStart(const QString &name, const CatalogMessage &first);
    void writeMessage(const CatalogMessage &message, bool passUtf8);
    void writeLocations(const CatalogMessage &message);
    // comparisonFile is null when the file named last is not known.
    void writeLocation(
        const QString &fileName, int lineNumber, const QString *&comparisonFile, bool &first);
    void writeTranslation(const CatalogMessage &message);
    void writeTranslationText(const char *indent, QStringView text);
    void writeExtraElements(const char *indent, const ExtraMap &extras);
    void writeTextElement(const char *open, const QString &text, const char *close);
    void writeLegacyText(const QString &text, bool utf8);
    // Notes the failure when it is the piece's first in catalogue order (the
    // first noted for a message stays).
    void noteFailure(const CatalogMessage &message, const QString &failure);
    template <qsizetype size> void append(const char (&literal)[size])
    {
        appendLiteral(m_buffer, literal);
    }

    const TsDocumentShape &m_shape;
    const MessageCatalog &m_catalog;
    TsPiece &m_piece;
    QByteArray &m_buffer;
    WrittenNames &m_names;
    // The entry of the previous location, found again without hashing its
    // name (locations come in runs of one file). A view: the catalogue's
    // names stay while the document is written, and a copy would count
    // references to names that other threads copy too.
    QStringView m_lastFileName;
    const WrittenName *m_lastWrittenName = nullptr;
    OmittedExtraKeys m_omittedExtraKeys;
    // The relative form's state as far as this piece knows it: the last line
    // per slot (where known; grown as slots are met), the slots the piece
    // wrote a line for, and the file named last.
    std::vector<int> m_lastLines;
    std::vector<bool> m_lastLineKnown;
    std::vector<size_t> m_touched;
    // An entry's name, or null when not known yet.
    const QString *m_currentFile = nullptr;
    // The first piece starts from the document's start: no file named yet,
    // and every last line 0.
    bool m_startsDocument = false;
    const QString m_noFile;
    // Texts the legacy codec carries (true) or not, by text.
    QHash<QString, bool> m_legacyKept;
    // Collects the notices of removed plural forms.
    CatalogIoOptions m_notices;
    // The message being written, for failures of its file names.
    const CatalogMessage *m_message = nullptr;
};

TsPieceWriter::TsPieceWriter(const TsDocumentShape &shape, TsPiece &piece, WrittenNames &names)
    : m_shape(shape)
    , m_catalog(shape.catalog)
    , m_piece(piece)
    , m_buffer(piece.bytes)
    , m_names(names)
    , m_omittedExtraKeys(shape.settings.omittedExtraKeys)
{
}

void TsPieceWriter::noteFailure(const CatalogMessage &message, const QString &failure)
{
    const qsizetype index = &message - m_shape.messagesStart;
    if (m_piece.failedMessage < 0 || index < m_piece.failedMessage) {
        m_piece.failedMessage = index;
        m_piece.failure = failure;
    }
}

bool TsPieceWriter::legacyKeeps(const QString &text)
{
    auto it = m_legacyKept.constFind(text);
    if (it == m_legacyKept.cend())
        it = m_legacyKept.insert(text, legacyCodecKeeps(escapeText(text), m_shape.legacyCodec));
    return *it;
}

bool TsPieceWriter::needsUtf8(const CatalogMessage &message)
{
    if (m_shape.legacyCodec == nullptr)
        return false;
    return !legacyKeeps(message.context()) || !legacyKeeps(message.sourceText())
        || !legacyKeeps(message.comment());
}

void TsPieceWriter::writeHead()
{
    append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n");
    m_buffer += m_shape.isVersion20 ? "<TS version=\"2.0\"" : "<TS version=\"1.1\"";
    const QString &target = m_catalog.targetLanguage();
    if (!target.isEmpty() && target != QLatin1String("C")) {
        append(" language=\"");
        appendEscapedAttributeUtf8(m_buffer, target);
        m_buffer += '"';
    }
    const QString &source = m_catalog.sourceLanguage();
    if (m_shape.isVersion20 && !source.isEmpty() && source != QLatin1String("C")) {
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
    if (m_shape.isVersion20)
        writeExtraElements("    ", m_catalog.extras());
}

void TsPieceWriter::writeRange(const std::vector<ContextGroup> &groups, const TsPieceRange &range)
{
    if (range.first) {
        m_startsDocument = true;
        m_currentFile = &m_noFile;
        writeHead();
    }
    size_t groupIndex = range.firstGroup;
    size_t messageIndex = range.firstMessage;
    for (size_t left = range.count; left > 0; --left) {
        const ContextGroup &group = groups[groupIndex];
        const CatalogMessage &message = *group.messages[messageIndex];
        if (messageIndex == 0)
            writeContextStart(group.name, message);
        const bool needed = needsUtf8(message);
        writeMessage(message, message.isUtf8() || needed);
        // Version 1.1 writes a message that is both UTF-8 and not a second
        // time, in the codec's form, when the codec can carry it.
        if (!m_shape.isVersion20 && message.isUtf8() && message.isAlsoNonUtf8() && !needed)
            writeMessage(message, false);
        if (++messageIndex == group.messages.size()) {
            append("</context>\n");
            ++groupIndex;
            messageIndex = 0;
        }
    }
}

void TsPieceWriter::writeContextStart(const QString &name, const CatalogMessage &first)
{
    // A context name the codec cannot carry marks every message of the
    // context, the first one included.
    const bool firstIsUtf8 = writesUtf8(first);
    m_buffer
        += !m_shape.fileIsUtf8 && firstIsUtf8 ? "<context encoding=\"UTF-8\">\n" : "<context>\n";
    append("    <name>");
    writeLegacyText(name, firstIsUtf8 || m_shape.fileIsUtf8);
    append("</name>\n");
}

void TsPieceWriter::writeMessage(const CatalogMessage &message, bool passUtf8)
{
    // The texts are checked in the order a failure names them: id, extra
    // keys, file names.
    m_message = &message;
    QString failure = plainTextFailure("message id", message.id());
    if (failure.isEmpty() && m_shape.isVersion20 && !message.extras().isEmpty())
        failure = extraKeysFailure(message.extras(), m_omittedExtraKeys);
    if (!failure.isEmpty())
        noteFailure(message, failure);

    append("    <message");
    if (!message.id().isEmpty()) {
        append(" id=\"");
        appendEscapedAttributeUtf8(m_buffer, message.id());
        m_buffer += '"';
    }
    if (!m_shape.codecIsUtf8) {
        if (!m_shape.isVersion20) {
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
    if (m_shape.isVersion20 && !message.oldSourceText().isEmpty())
        writeTextElement("        <oldsource>", message.oldSourceText(), "</oldsource>\n");
    if (!message.comment().isEmpty()) {
        append("        <comment>");
        writeLegacyText(message.comment(), passUtf8);
        append("</comment>\n");
    }
    if (m_shape.isVersion20) {
        if (!message.oldComment().isEmpty())
            writeTextElement("        <oldcomment>", message.oldComment(), "</oldcomment>\n");
        if (!message.extraComment().isEmpty())
            writeTextElement("        <extracomment>", message.extraComment(), "</extracomment>\n");
        if (!message.translatorComment().isEmpty())
            writeTextElement("        <translatorcomment>", message.translatorComment(),
                "</translatorcomment>\n");
    }

    writeTranslation(message);

    if (m_shape.isVersion20)
        writeExtraElements("        ", message.extras());
    if (!message.userData().isEmpty())
        writeTextElement("        <userdata>", message.userData(), "</userdata>\n");
    append("    </message>\n");
}

void TsPieceWriter::writeLocations(const CatalogMessage &message)
{
    if (m_catalog.locationStyle() == LocationStyle::Omitted || message.fileName().isEmpty())
        return;
    // Only a message's first location may change the current file; the
    // others are compared with the file named just before them.
    const QString *comparisonFile = m_currentFile;
    bool first = true;
    writeLocation(message.fileName(), message.lineNumber(), comparisonFile, first);
    for (const SourceLocation &location : message.extraLocations())
        writeLocation(location.fileName, location.lineNumber, comparisonFile, first);
}

void TsPieceWriter::writeLocation(
    const QString &fileName, int lineNumber, const QString *&comparisonFile, bool &first)
{
    if (!m_lastWrittenName
        || ((fileName.constData() != m_lastFileName.data()
                || fileName.size() != m_lastFileName.size())
            && fileName != m_lastFileName)) {
        m_lastWrittenName = &m_names.find(fileName);
        m_lastFileName = fileName;
    }
    const WrittenName &written = *m_lastWrittenName;
    if (!written.failure.isEmpty())
        noteFailure(*m_message, written.failure);
    char line[LineTextSize];
    char *lineEnd = line;
    if (m_catalog.locationStyle() != LocationStyle::Relative) {
        if (lineNumber != -1)
            lineEnd = std::to_chars(line, line + sizeof line, lineNumber).ptr;
        appendLocation(m_buffer, written, true, line, size_t(lineEnd - line));
        return;
    }

    const size_t slot = written.slot;
    if (slot >= m_lastLines.size()) {
        m_lastLines.resize(slot + 1, 0);
        m_lastLineKnown.resize(slot + 1, false);
    }
    const bool hasLine = lineNumber != -1;
    const bool lineKnown = !hasLine || m_lastLineKnown[slot] || m_startsDocument;
    const bool comparisonKnown = comparisonFile != nullptr;
    const bool named = comparisonKnown && !isSameText(written.name, *comparisonFile);
    if (hasLine) {
        if (lineKnown)
            lineEnd = putLineDelta(line, qint64(lineNumber) - m_lastLines[slot]);
        if (!m_lastLineKnown[slot]) {
            m_lastLineKnown[slot] = true;
            m_touched.push_back(slot);
        }
        m_lastLines[slot] = lineNumber;
    }
    // After the first location the file named last is known either way.
    if (first)
        m_currentFile = &written.name;
    first = false;
    if (!lineKnown || !comparisonKnown) {
        m_piece.pending.push_back(PendingLocation {
            m_buffer.size(), &written, slot, lineNumber, comparisonKnown, named });
    } else {
        appendLocation(m_buffer, written, named, line, size_t(lineEnd - line));
    }
    comparisonFile = &written.name;
}

void TsPieceWriter::writeTranslation(const CatalogMessage &message)
{
    append("        <translation");
    if (message.type() == MessageState::Unfinished)
        append(" type=\"unfinished\"");
    else if (message.type() == MessageState::Obsolete)
        append(" type=\"obsolete\"");

    if (message.isPlural()) {
        m_buffer += '>';
        const QStringList forms
            = m_catalog.fitTranslationsNotingCuts(message, m_notices, &m_piece.formsKept);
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

void TsPieceWriter::writeTranslationText(const char *indent, QStringView text)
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

void TsPieceWriter::writeExtraElements(const char *indent, const ExtraMap &extras)
{
    // QMap iterates in key order, which makes the output deterministic.
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        if (m_omittedExtraKeys.contains(it.key()))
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

void TsPieceWriter::writeTextElement(const char *open, const QString &text, const char *close)
{
    m_buffer += open;
    appendEscapedUtf8(m_buffer, text);
    m_buffer += close;
}

void TsPieceWriter::writeLegacyText(const QString &text, bool utf8)
{
    if (m_shape.legacyCodec != nullptr && !utf8)
        appendLegacyCodecText(m_buffer, escapeText(text), m_shape.legacyCodec);
    else
        appendEscapedUtf8(m_buffer, text);
}

void TsPieceWriter::finish()
{
    m_piece.diagnostics = std::move(m_notices.diagnostics);
    m_piece.lastLines.reserve(m_touched.size());
    for (const size_t slot : m_touched)
        m_piece.lastLines.emplace_back(slot, m_lastLines[slot]);
    m_piece.currentFileSet = m_currentFile != nullptr;
    if (m_currentFile)
        m_piece.currentFile = *m_currentFile;
}

} // namespace

TsDocumentShape::TsDocumentShape(const MessageCatalog &written, const TsSettings &givenSettings,
    TsVersion version, const QDir &outputDir)
    : catalog(written)
    , settings(givenSettings)
    , isVersion20(version == TsVersion::Ts20)
    , codecIsUtf8(written.codecName() == "UTF-8")
    , fileIsUtf8(isVersion20 || codecIsUtf8)
    , outputPath(outputDir.absolutePath())
    , messagesStart(written.messages().constData())
{
    if (!fileIsUtf8)
        legacyCodec = textCodecForName(catalog.codecName());
}

OmittedExtraKeys::OmittedExtraKeys(const QStringList &patterns)
    : m_patternsGiven(!patterns.isEmpty())
    , m_pattern(patterns.join(QLatin1Char('|')), Qt::CaseSensitive, QRegExp::RegExp)
{
}

bool OmittedExtraKeys::contains(const QString &key)
{
    // The empty pattern matches exactly the empty key; no need to run it.
    if (!m_patternsGiven)
        return key.isEmpty();
    return m_pattern.exactMatch(key);
}

size_t LineSlots::slotOf(const QString &writtenName)
{
    Shard &shard = m_shards[qHash(writtenName) % ShardCount];
    const std::lock_guard<std::mutex> lock(shard.mutex);
    auto slot = shard.slots.constFind(writtenName);
    if (slot == shard.slots.cend())
        slot = shard.slots.insert(writtenName, m_count++);
    return *slot;
}

WrittenNames::WrittenNames(const QString &outputPath)
    : m_naming(outputPath)
{
}

const WrittenName &WrittenNames::find(const QString &fileName)
{
    Shard &shard = m_shards[shardOf(fileName)];
    {
        const std::lock_guard<std::mutex> lock(shard.mutex);
        const auto known = shard.byFileName.constFind(fileName);
        if (known != shard.byFileName.cend())
            return **known;
    }
    // Worked out without the lock, which relativeFilePath held so long that
    // the writing threads mostly waited for each other. Two threads may
    // both work a name out; the first to store it wins, and both get the
    // same slot.
    WrittenName made;
    made.name = m_naming.nameOf(fileName);
    made.failure = plainTextFailure("file name", made.name);
    made.namedTag = "        <location filename=\"";
    appendEscapedAttributeUtf8(made.namedTag, made.name);
    made.namedTag += '"';
    // The escaping reserved room for the worst case, twenty times the name:
    // kept for each of a tree's thousands of names, that was more memory
    // than the document.
    made.namedTag.squeeze();
    made.slot = m_slots.slotOf(made.name);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    const WrittenName *&entry = shard.byFileName[fileName];
    if (!entry)
        entry = &shard.entries.emplace_back(std::move(made));
    return *entry;
}

QString plainTextFailure(const char *what, const QString &text)
{
    const qsizetype position = firstUnholdableInPlainText(text);
    if (position < 0)
        return QString();
    return QStringLiteral(
        "Cannot write TS file: %1 \"%2\" holds U+%3, which a TS file cannot hold there")
        .arg(QLatin1String(what), visibleText(text))
        .arg(text.at(position).unicode(), 4, 16, QLatin1Char('0'));
}

// An extra key becomes part of an element name; the XML reader decides
// what it reads back as that name.
QString extraKeysFailure(const ExtraMap &extras, OmittedExtraKeys &omitted)
{
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        if (omitted.contains(it.key()))
            continue;
        const QString name = QLatin1String("extra-") + it.key();
        QXmlStreamReader reader(QLatin1Char('<') + name + QLatin1String("/>"));
        reader.readNext();
        reader.readNext();
        if (!reader.hasError() && reader.isStartElement() && reader.name() == name)
            continue;
        return QStringLiteral("Cannot write TS file: extra key \"%1\" is not a valid element name")
            .arg(visibleText(it.key()));
    }
    return QString();
}

TsPiece writeTsPiece(const TsDocumentShape &shape, const std::vector<ContextGroup> &groups,
    const TsPieceRange &range, WrittenNames &names)
{
    TsPiece piece;
    TsPieceWriter writer(shape, piece, names);
    writer.writeRange(groups, range);
    if (range.last)
        piece.bytes += "</TS>\n";
    writer.finish();
    return piece;
}

void appendPendingLocation(
    QByteArray &out, const PendingLocation &location, const QString &currentFile, int lastLine)
{
    const bool named
        = location.namedKnown ? location.named : !isSameText(location.written->name, currentFile);
    char line[LineTextSize];
    char *lineEnd = line;
    if (location.lineNumber != -1)
        lineEnd = putLineDelta(line, qint64(location.lineNumber) - lastLine);
    appendLocation(out, *location.written, named, line, size_t(lineEnd - line));
}
