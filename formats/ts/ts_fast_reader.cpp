// Fast path of the TS reader: the reading rules of the reference reader on
// the tokens of FastXml::Scanner, which keeps spans into the bytes in memory;
// strings are built only for the values the TS rules keep. Every doubt is a "give up" (false),
// never an error: the reference reader then reads the same bytes and says what is wrong. The result
// is collected apart from the catalogue and applied only once the whole document has been read.
#include "formats/ts/ts_fast_reader.h"

#include "catalog/message_catalog.h"
#include "formats/ts/ts_fast_xml.h"
#include "formats/ts/ts_reading_rules.h"
#include "formats/ts/ts_text_escaping.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace {

using FastXml::Attribute;
using FastXml::Scanner;
using Token = Scanner::Token;

// What a successful read gives the catalogue, in the order it is applied.

struct FastResult {
    QString targetLanguage;
    QString sourceLanguage;
    QList<QByteArray> codecs;
    QList<std::pair<QString, QString>> extras;
    QList<CatalogMessage> messages;
    bool hasLocationStyle = false;
    LocationStyle locationStyle = LocationStyle::Omitted;
};

class FastTsReader {
public:
    explicit FastTsReader(const QByteArray &document)
        : m_xml(document)
    {
    }
    bool read(FastResult &result);

private:
    bool readTs(FastResult &result);
    bool readContext(FastResult &result);
    bool readMessage(FastResult &result, const QString &context);
    bool readLocation(FastResult &result, SourceLocationList &locations, QString &messageFile);
    void addLocation(FastResult &result, SourceLocationList &locations, QString &messageFile,
        const QString &writtenName, const QString &lineText);
    bool readTranslation(CatalogMessage &message);
    bool readTranslationText(QString &text);
    bool readText(QString &text);
    // A byte element at its start tag (false for any other element).
    bool readByte(QString &text);
    // Plain element text with comments skipped, as QXmlStreamReader's
    // readElementText gives it; a context name also takes byte elements.
    enum class ByteElements { Refused, Taken };
    bool readPlainText(QString &text, ByteElements bytes);
    bool isExtraStart() const { return m_xml.name().startsWith("extra-"); }
    QString extraKey() const
    {
        return QString::fromLatin1(m_xml.name().begin + 6, m_xml.name().size() - 6);
    }

    Scanner m_xml;
    QHash<QString, int> m_lastLines;
    QString m_currentFile;
    // The last line map entry used, found again without hashing the name.
    QString m_lastLineFile;
    int *m_lastLineSlot = nullptr;
    SourceLocationList m_locations;
    QString m_scratchName;
    QString m_scratchLine;
    QString m_scratchValue;
};

bool FastTsReader::read(FastResult &result)
{
    if (!m_xml.scanProlog())
        return false;
    if (m_xml.next() != Token::Start || !m_xml.name().is("TS"))
        return false;
    if (!readTs(result))
        return false;
    return m_xml.scanTrailer();
}

bool FastTsReader::readTs(FastResult &result)
{
    if (const Attribute *a = m_xml.attribute("language"))
        result.targetLanguage = Scanner::decodedAttribute(*a);
    if (const Attribute *a = m_xml.attribute("sourcelanguage"))
        result.sourceLanguage = Scanner::decodedAttribute(*a);
    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            return true;
        case Token::Text:
            if (!m_xml.isBlankText())
                return false;
            break;
        case Token::Comment:
            break;
        case Token::GiveUp:
            return false;
        case Token::Start:
            if (m_xml.name().is("defaultcodec")) {
                QString codec;
                if (!readPlainText(codec, ByteElements::Refused))
                    return false;
                if (!codec.isEmpty())
                    result.codecs.append(codec.toLatin1());
            } else if (isExtraStart()) {
                QString key = extraKey();
                QString value;
                if (!readText(value))
                    return false;
                result.extras.append({ std::move(key), std::move(value) });
            } else if (m_xml.name().is("context")) {
                if (!readContext(result))
                    return false;
            } else {
                return false;
            }
        }
    }
}

bool FastTsReader::readContext(FastResult &result)
{
    QString contextName;
    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            return true;
        case Token::Text:
            if (!m_xml.isBlankText())
                return false;
            break;
        case Token::Comment:
            break;
        case Token::GiveUp:
            return false;
        case Token::Start:
            if (m_xml.name().is("name")) {
                if (!readPlainText(contextName, ByteElements::Taken))
                    return false;
            } else if (m_xml.name().is("message")) {
                if (!readMessage(result, contextName))
                    return false;
            } else {
                return false;
            }
        }
    }
}

bool FastTsReader::readMessage(FastResult &result, const QString &context)
{
    // Built in place; a document given up on drops the whole list anyway.
    CatalogMessage &message = result.messages.emplaceBack();
    message.setContext(context);
    message.setType(MessageState::Finished);
    if (const Attribute *a = m_xml.attribute("id"))
        message.setId(Scanner::decodedAttribute(*a));
    message.setPlural(m_xml.attributeIs("numerus", "yes"));
    const bool both = m_xml.attributeIs("utf8", "both");
    message.setAlsoNonUtf8(both);
    message.setUtf8(
        both || m_xml.attributeIs("utf8", "true") || m_xml.attributeIs("encoding", "UTF-8"));
    // One list for all messages: setLocations copies what it keeps.
    SourceLocationList &locations = m_locations;
    locations.clear();
    QString messageFile = m_currentFile;

    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            message.setLocations(locations);
            return true;
        case Token::Text:
            if (!m_xml.isBlankText())
                return false;
            break;
        case Token::Comment:
            break;
        case Token::GiveUp:
            return false;
        case Token::Start: {
            QString text;
            if (m_xml.name().is("source")) {
                if (!readText(text))
                    return false;
                message.setSourceText(text);
            } else if (m_xml.name().is("location")) {
                if (!readLocation(result, locations, messageFile))
                    return false;
            } else if (m_xml.name().is("translation")) {
                if (!readTranslation(message))
                    return false;
            } else if (m_xml.name().is("comment")) {
                if (!readText(text))
                    return false;
                message.setComment(text);
            } else if (m_xml.name().is("oldsource")) {
                if (!readText(text))
                    return false;
                message.setOldSourceText(text);
            } else if (m_xml.name().is("oldcomment")) {
                if (!readText(text))
                    return false;
                message.setOldComment(text);
            } else if (m_xml.name().is("extracomment")) {
                if (!readText(text))
                    return false;
                message.setExtraComment(text);
            } else if (m_xml.name().is("translatorcomment")) {
                if (!readText(text))
                    return false;
                message.setTranslatorComment(text);
            } else if (m_xml.name().is("userdata")) {
                if (!readText(text))
                    return false;
                message.setUserData(text);
            } else if (isExtraStart()) {
                const QString key = extraKey();
                if (!readText(text))
                    return false;
                message.setExtra(key, text);
            } else {
                return false;
            }
        }
        }
    }
}

bool FastTsReader::readLocation(
    FastResult &result, SourceLocationList &locations, QString &messageFile)
{
    addLocation(result, locations, messageFile, m_xml.attributeText("filename", m_scratchName),
        m_xml.attributeText("line", m_scratchLine));
    QString dropped;
    return readText(dropped);
}

// The reference reader's location rule, step for step.
void FastTsReader::addLocation(FastResult &result, SourceLocationList &locations,
    QString &messageFile, const QString &writtenName, const QString &lineText)
{
    QString fileName;
    if (writtenName.isEmpty()) {
        fileName = messageFile;
    } else {
        if (writtenName == messageFile)
            fileName = messageFile;
        else if (writtenName == m_currentFile)
            fileName = m_currentFile;
        else
            fileName = writtenName;
        if (locations.isEmpty())
            m_currentFile = fileName;
        messageFile = fileName;
    }

    auto setStyle = [&](LocationStyle style) {
        result.hasLocationStyle = true;
        result.locationStyle = style;
    };
    const LineAttribute lineAttribute = parseLineAttribute(lineText);
    if (lineAttribute.kind == LineAttribute::Missing) {
        // As in the reference reader: no line says nothing of the form once
        // a location with a line has said it.
        locations.append(SourceLocation { fileName, -1 });
        if (!result.hasLocationStyle)
            setStyle(LocationStyle::Relative);
        return;
    }
    if (lineAttribute.kind == LineAttribute::Invalid)
        return;
    if (lineAttribute.kind == LineAttribute::Relative) {
        int *slot = nullptr;
        if (m_lastLineSlot && fileName.constData() == m_lastLineFile.constData()
            && fileName.size() == m_lastLineFile.size()) {
            slot = m_lastLineSlot;
        } else {
            auto last = m_lastLines.find(fileName);
            if (last != m_lastLines.end()) {
                slot = &*last;
                m_lastLineFile = fileName;
                m_lastLineSlot = slot;
            }
        }
        int line = 0;
        if (!relativeLine(slot ? *slot : 0, lineAttribute.value, &line))
            return;
        if (slot) {
            *slot = line;
        } else {
            m_lastLines.insert(fileName, line);
            // Inserting may move the values.
            m_lastLineSlot = nullptr;
        }
        locations.append(SourceLocation { fileName, line });
        setStyle(LocationStyle::Relative);
    } else {
        locations.append(SourceLocation { fileName, int(lineAttribute.value) });
        setStyle(LocationStyle::Absolute);
    }
}

bool FastTsReader::readTranslation(CatalogMessage &message)
{
    if (m_xml.attributeIs("type", "unfinished"))
        message.setType(MessageState::Unfinished);
    else if (m_xml.attributeIs("type", "obsolete"))
        message.setType(MessageState::Obsolete);

    if (!message.isPlural()) {
        QString text;
        if (!readTranslationText(text))
            return false;
        message.setTranslation(text);
        return true;
    }
    QStringList translations;
    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            message.setTranslations(translations);
            return true;
        case Token::Text:
            if (!m_xml.isBlankText())
                return false;
            break;
        case Token::Start: {
            if (!m_xml.name().is("numerusform"))
                return false;
            QString text;
            if (!readTranslationText(text))
                return false;
            translations.append(text);
            break;
        }
        case Token::Comment: // the reference reader's loop would stop here
        case Token::GiveUp:
            return false;
        }
    }
}

bool FastTsReader::readTranslationText(QString &text)
{
    if (!m_xml.attributeIs("variants", "yes"))
        return readText(text);
    text.clear();
    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            return true;
        case Token::Text:
            if (!m_xml.isBlankText())
                return false;
            break;
        case Token::Start: {
            if (!m_xml.name().is("lengthvariant"))
                return false;
            QString variant;
            if (!readText(variant))
                return false;
            if (!text.isEmpty())
                text += QChar(LengthVariantSeparator);
            text += variant;
            break;
        }
        case Token::Comment:
        case Token::GiveUp:
            return false;
        }
    }
}

bool FastTsReader::readText(QString &text)
{
    text.clear();
    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            return true;
        case Token::Text:
            if (text.isEmpty())
                text = m_xml.decodedText();
            else
                text += m_xml.decodedText();
            break;
        case Token::Start:
            if (!readByte(text))
                return false;
            break;
        case Token::Comment:
        case Token::GiveUp:
            return false;
        }
    }
}

bool FastTsReader::readByte(QString &text)
{
    if (!m_xml.name().is("byte"))
        return false;
    if (const auto code = byteElementValue(m_xml.attributeText("value", m_scratchValue)))
        text += QChar(*code);
    return m_xml.next() == Token::End;
}

bool FastTsReader::readPlainText(QString &text, ByteElements bytes)
{
    text.clear();
    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            return true;
        case Token::Text:
            text += m_xml.decodedText();
            break;
        case Token::Comment:
            break;
        case Token::Start:
            if (bytes == ByteElements::Refused || !readByte(text))
                return false;
            break;
        case Token::GiveUp:
            return false;
        }
    }
}

} // namespace

bool readTsDocumentFast(MessageCatalog &catalog, const QByteArray &document)
{
    FastResult result;
    {
        FastTsReader scanner(document);
        if (!scanner.read(result))
            return false;
    }
    catalog.setTargetLanguage(result.targetLanguage);
    catalog.setSourceLanguage(result.sourceLanguage);
    for (const QByteArray &codec : std::as_const(result.codecs))
        catalog.selectCodec(codec);
    if (!result.extras.isEmpty()) {
        ExtraMap extras = catalog.extras();
        for (const auto &[key, value] : std::as_const(result.extras))
            extras.insert(key, value);
        catalog.setExtras(extras);
    }
    // An empty catalogue takes the list as it is (shared, not copied).
    if (catalog.messageCount() == 0) {
        catalog.setMessages(result.messages);
    } else {
        for (const CatalogMessage &message : std::as_const(result.messages))
            catalog.append(message);
    }
    if (result.hasLocationStyle)
        catalog.setLocationStyle(result.locationStyle);
    return true;
}
