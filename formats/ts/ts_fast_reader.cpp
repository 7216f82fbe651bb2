// SPDX-License-Identifier: Apache-2.0
// Fast path of the TS reader: the reading rules of the reference reader on
// the tokens of FastXml::Scanner, which keeps spans into the bytes in memory;
// strings are built only for the values the TS rules keep. Every doubt is a "give up" (false),
// never an error: the reference reader then reads the same bytes and says what is wrong. The result
// is collected apart from the catalogue and applied only once the whole document has been read.
#include "formats/ts/ts_fast_reader.h"

#include "catalog/message_catalog.h"
#include "formats/ts/ts_elements.h"
#include "formats/ts/ts_fast_xml.h"
#include "formats/ts/ts_locations.h"
#include "formats/ts/ts_reading_rules.h"
#include "formats/ts/ts_text_escaping.h"

#include <QByteArray>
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
    bool readLocation();
    bool readTranslation(CatalogMessage &message);
    bool readTranslationText(QString &text);
    bool readText(QString &text);
    // A byte element at its start tag (false for any other element).
    bool readByte(QString &text);
    // Plain element text with comments skipped, as QXmlStreamReader's
    // readElementText gives it; a context name also takes byte elements.
    enum class ByteElements { Refused, Taken };
    bool readPlainText(QString &text, ByteElements bytes);
    // The next element of a level (blank text and comments skipped); nullptr
    // at the level's end tag (atEnd set) and where the fast path gives up.
    template <TsLevel level> const TsElementRule *nextChild(bool &atEnd);
    // The element of the current start tag that level allows, or nullptr.
    const TsElementRule *startOf(TsLevel level) const
    {
        return findTsElement(level, m_xml.name().latin1());
    }
    bool isStartOf(TsLevel level, TsElement element) const
    {
        const TsElementRule *rule = startOf(level);
        return rule && rule->element == element;
    }
    QString extraKey() const { return tsExtraKey(m_xml.name().latin1()); }
    // The attribute test of the shared reading rules.
    auto attributeTest() const
    {
        return
            [this](const char *name, const char *value) { return m_xml.attributeIs(name, value); };
    }

    Scanner m_xml;
    TsLocationState m_locationState;
    // One list for all messages: setLocations copies what it keeps.
    TsMessageLocations m_locations;
    QString m_scratchName;
    QString m_scratchLine;
    QString m_scratchValue;
};

bool FastTsReader::read(FastResult &result)
{
    if (!m_xml.scanProlog())
        return false;
    if (m_xml.next() != Token::Start || !isStartOf(TsLevel::Document, TsElement::Ts))
        return false;
    if (!readTs(result))
        return false;
    result.locationStyle = m_locationState.style;
    return m_xml.scanTrailer();
}

template <TsLevel level> const TsElementRule *FastTsReader::nextChild(bool &atEnd)
{
    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            atEnd = true;
            return nullptr;
        case Token::Text:
            if (!m_xml.isBlankText())
                return nullptr;
            break;
        case Token::Comment:
            break;
        case Token::GiveUp:
            return nullptr;
        case Token::Start:
            return startOf(level);
        }
    }
}

bool FastTsReader::readTs(FastResult &result)
{
    if (const Attribute *a = m_xml.attribute("language"))
        result.targetLanguage = Scanner::decodedAttribute(*a);
    if (const Attribute *a = m_xml.attribute("sourcelanguage"))
        result.sourceLanguage = Scanner::decodedAttribute(*a);
    bool atEnd = false;
    while (const TsElementRule *rule = nextChild<TsLevel::Ts>(atEnd)) {
        switch (rule->element) {
        case TsElement::DefaultCodec: {
            QString codec;
            if (!readPlainText(codec, ByteElements::Refused))
                return false;
            if (!codec.isEmpty())
                result.codecs.append(codec.toLatin1());
            break;
        }
        case TsElement::Extra: {
            QString key = extraKey();
            QString value;
            if (!readText(value))
                return false;
            result.extras.append({ std::move(key), std::move(value) });
            break;
        }
        default: // TsElement::Context, the level's only other element
            if (!readContext(result))
                return false;
        }
    }
    return atEnd;
}

bool FastTsReader::readContext(FastResult &result)
{
    QString contextName;
    bool atEnd = false;
    while (const TsElementRule *rule = nextChild<TsLevel::Context>(atEnd)) {
        if (rule->element == TsElement::Name) {
            if (!readPlainText(contextName, ByteElements::Taken))
                return false;
        } else if (!readMessage(result, contextName)) {
            return false;
        }
    }
    return atEnd;
}

bool FastTsReader::readMessage(FastResult &result, const QString &context)
{
    // Built in place; a document given up on drops the whole list anyway.
    CatalogMessage &message = result.messages.emplaceBack();
    message.setContext(context);
    message.setType(MessageState::Finished);
    if (const Attribute *a = m_xml.attribute("id"))
        message.setId(Scanner::decodedAttribute(*a));
    setMessageFlags(message, attributeTest());
    startTsMessageLocations(m_locationState, m_locations);

    bool atEnd = false;
    while (const TsElementRule *rule = nextChild<TsLevel::Message>(atEnd)) {
        switch (rule->element) {
        case TsElement::Location:
            if (!readLocation())
                return false;
            break;
        case TsElement::Translation:
            if (!readTranslation(message))
                return false;
            break;
        case TsElement::Extra: {
            const QString key = extraKey();
            QString text;
            if (!readText(text))
                return false;
            message.setExtra(key, text);
            break;
        }
        default: { // TsElement::MessageText
            QString text;
            if (!readText(text))
                return false;
            (message.*rule->setText)(text);
        }
        }
    }
    if (!atEnd)
        return false;
    message.setLocations(m_locations.locations);
    return true;
}

bool FastTsReader::readLocation()
{
    addTsLocation(m_locationState, m_locations, m_xml.attributeText("filename", m_scratchName),
        m_xml.attributeText("line", m_scratchLine));
    QString dropped;
    return readText(dropped);
}

bool FastTsReader::readTranslation(CatalogMessage &message)
{
    setTranslationState(message, attributeTest());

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
            if (!isStartOf(TsLevel::Translation, TsElement::NumerusForm))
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
    if (!hasLengthVariants(attributeTest()))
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
            if (!isStartOf(TsLevel::TranslationText, TsElement::LengthVariant))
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
    if (!isStartOf(TsLevel::Text, TsElement::Byte))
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
    if (result.locationStyle != LocationStyle::Omitted)
        catalog.setLocationStyle(result.locationStyle);
    return true;
}
