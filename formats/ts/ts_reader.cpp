// SPDX-License-Identifier: Apache-2.0
// TS reader: one streaming pass over QXmlStreamReader with one function per
// element level. Every loop stops as soon as the XML reader holds an error,
// so raising one error (reportUnexpectedToken) ends the whole read.
#include "formats/ts/ts_reader.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_elements.h"
#include "formats/ts/ts_fast_reader.h"
#include "formats/ts/ts_locations.h"
#include "formats/ts/ts_reading_rules.h"
#include "formats/ts/ts_settings.h"
#include "formats/ts/ts_text_escaping.h"
#include "parallel/parallel_work.h"

#include <QBuffer>
#include <QIODevice>
#include <QXmlStreamReader>

namespace {

// Attribute names, compared without building strings per token.
const QLatin1String languageAttribute("language");
const QLatin1String sourceLanguageAttribute("sourcelanguage");
const QLatin1String idAttribute("id");
const QLatin1String fileNameAttribute("filename");
const QLatin1String lineAttribute("line");
const QLatin1String valueAttribute("value");

// Only attributes written in the tag count: defaults from a DTD could repeat a
// long value on every element of a small document.
QStringView attributeValue(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (!attribute.isDefault() && attribute.qualifiedName() == name)
            return attribute.value();
    }
    return {};
}

// The attribute test of the shared reading rules.
auto attributeTest(const QXmlStreamAttributes &attributes)
{
    return [&attributes](const char *name, const char *value) {
        return attributeValue(attributes, QLatin1String(name)) == QLatin1String(value);
    };
}

class TsFileReader {
public:
    TsFileReader(QIODevice &device, CatalogIoOptions &options);
    bool read(MessageCatalog &catalog);

private:
    void readTs(MessageCatalog &catalog);
    void readContext(MessageCatalog &catalog);
    void readMessage(MessageCatalog &catalog, const QString &context);
    void readLocation(TsMessageLocations &locations);
    void readTranslation(CatalogMessage &message);
    QString readTranslationText();
    QString readText();
    // A context name: character data and byte elements.
    QString readName();
    // At a byte start tag: appends its character and moves to its end tag;
    // false after reporting anything else inside it.
    bool readByte(QString &text);

    // The element of the start tag at the current token that level allows,
    // or nullptr for any other token.
    const TsElementRule *startOf(TsLevel level) const
    {
        return m_xml.isStartElement() ? findTsElement(level, m_xml.name()) : nullptr;
    }
    bool isStartOf(TsLevel level, TsElement element) const
    {
        const TsElementRule *rule = startOf(level);
        return rule && rule->element == element;
    }
    bool isBlankText() const
    {
        return m_xml.isCharacters() && (m_xml.isWhitespace() || m_xml.text().trimmed().isEmpty());
    }
    // "at file:line:column" of the current position.
    QString locationText() const;
    void reportUnexpectedToken();
    void rejectExternalEntities();

    QXmlStreamReader m_xml;
    CatalogIoOptions &m_options;
    TsLocationState m_locationState;
};

TsFileReader::TsFileReader(QIODevice &device, CatalogIoOptions &options)
    : m_xml(&device)
    , m_options(options)
{
    // TS files never need entities of their own; with no expansion allowed, a
    // declared entity cannot grow into more text than the document holds
    // (exponential or quadratic expansion), in the DTD or in the content.
    // Predefined entities and character references are not affected.
    m_xml.setEntityExpansionLimit(0);
}

bool TsFileReader::read(MessageCatalog &catalog)
{
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        switch (m_xml.tokenType()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
            break;
        case QXmlStreamReader::DTD:
            rejectExternalEntities();
            break;
        default:
            if (isStartOf(TsLevel::Document, TsElement::Ts))
                readTs(catalog);
            else
                reportUnexpectedToken();
        }
    }
    // What the locations read so far decided stays, after a failure too.
    if (m_locationState.style != LocationStyle::Omitted)
        catalog.setLocationStyle(m_locationState.style);
    if (m_xml.hasError()) {
        m_options.addDiagnostic(m_xml.errorString());
        return false;
    }
    return true;
}

void TsFileReader::readTs(MessageCatalog &catalog)
{
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        catalog.setTargetLanguage(attributeValue(attributes, languageAttribute).toString());
        catalog.setSourceLanguage(attributeValue(attributes, sourceLanguageAttribute).toString());
    }

    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            return;
        if (isBlankText())
            continue;
        const TsElementRule *rule = startOf(TsLevel::Ts);
        if (!rule) {
            reportUnexpectedToken();
            continue;
        }
        switch (rule->element) {
        case TsElement::DefaultCodec: {
            const QString codec = m_xml.readElementText();
            // A text cut short by an error is not a codec name.
            if (!codec.isEmpty() && !m_xml.hasError())
                catalog.selectCodec(codec.toLatin1());
            break;
        }
        case TsElement::Extra: {
            const QString key = tsExtraKey(m_xml.name()).toString();
            const QString value = readText();
            if (!m_xml.hasError()) {
                ExtraMap extras = catalog.extras();
                extras.insert(key, value);
                catalog.setExtras(extras);
            }
            break;
        }
        default: // TsElement::Context, the level's only other element
            readContext(catalog);
        }
    }
}

void TsFileReader::readContext(MessageCatalog &catalog)
{
    QString contextName;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            return;
        if (isBlankText())
            continue;
        const TsElementRule *rule = startOf(TsLevel::Context);
        if (!rule)
            reportUnexpectedToken();
        else if (rule->element == TsElement::Name)
            contextName = readName();
        else
            readMessage(catalog, contextName);
    }
}

void TsFileReader::readMessage(MessageCatalog &catalog, const QString &context)
{
    CatalogMessage message;
    message.setContext(context);
    message.setType(MessageState::Finished);
    {
        // Holding a copy of the attributes across readNext would make the XML
        // reader copy its own list at the next tag.
        const QXmlStreamAttributes attributes = m_xml.attributes();
        message.setId(attributeValue(attributes, idAttribute).toString());
        setMessageFlags(message, attributeTest(attributes));
    }
    TsMessageLocations locations;
    startTsMessageLocations(m_locationState, locations);

    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement()) {
            message.setLocations(locations.locations);
            catalog.append(message);
            return;
        }
        if (isBlankText())
            continue;
        const TsElementRule *rule = startOf(TsLevel::Message);
        if (!rule) {
            reportUnexpectedToken();
            continue;
        }
        switch (rule->element) {
        case TsElement::Location:
            readLocation(locations);
            break;
        case TsElement::Translation:
            readTranslation(message);
            break;
        case TsElement::Extra: {
            // The name must be taken before readText moves past the start tag.
            const QString key = tsExtraKey(m_xml.name()).toString();
            message.setExtra(key, readText());
            break;
        }
        default: // TsElement::MessageText
            (message.*rule->setText)(readText());
        }
    }
}

void TsFileReader::readLocation(TsMessageLocations &locations)
{
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        addTsLocation(m_locationState, locations, attributeValue(attributes, fileNameAttribute),
            attributeValue(attributes, lineAttribute));
    }
    readText();
}

void TsFileReader::readTranslation(CatalogMessage &message)
{
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        setTranslationState(message, attributeTest(attributes));
    }

    if (!message.isPlural()) {
        message.setTranslation(readTranslationText());
        return;
    }
    QStringList translations;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            break;
        if (isBlankText())
            continue;
        if (isStartOf(TsLevel::Translation, TsElement::NumerusForm)) {
            translations.append(readTranslationText());
        } else {
            reportUnexpectedToken();
            break;
        }
    }
    message.setTranslations(translations);
}

QString TsFileReader::readTranslationText()
{
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!hasLengthVariants(attributeTest(attributes)))
            return readText();
    }
    QString text;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            break;
        if (isBlankText())
            continue;
        if (isStartOf(TsLevel::TranslationText, TsElement::LengthVariant)) {
            if (!text.isEmpty())
                text += QChar(LengthVariantSeparator);
            text += readText();
        } else {
            reportUnexpectedToken();
            break;
        }
    }
    return text;
}

QString TsFileReader::readText()
{
    QString text;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            break;
        if (m_xml.isCharacters()) {
            // Most texts are one token: copy it once, exactly sized.
            if (text.isEmpty())
                text = m_xml.text().toString();
            else
                text += m_xml.text();
        } else if (isStartOf(TsLevel::Text, TsElement::Byte)) {
            if (!readByte(text))
                break;
        } else {
            reportUnexpectedToken();
            break;
        }
    }
    return text;
}

bool TsFileReader::readByte(QString &text)
{
    if (const auto code = byteElementValue(attributeValue(m_xml.attributes(), valueAttribute)))
        text += QChar(*code);
    m_xml.readNext();
    if (m_xml.isEndElement())
        return true;
    reportUnexpectedToken();
    return false;
}

QString TsFileReader::readName()
{
    // As QXmlStreamReader::readElementText reads it (comments and processing
    // instructions skipped, any other element an error), but with the byte
    // elements that the writer puts there for control characters.
    QString text;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            break;
        if (m_xml.isCharacters() || m_xml.isEntityReference()) {
            text += m_xml.text();
        } else if (isStartOf(TsLevel::Text, TsElement::Byte)) {
            if (!readByte(text))
                break;
        } else if (m_xml.isStartElement()) {
            m_xml.raiseError(QStringLiteral("Expected character data."));
            break;
        }
    }
    return text;
}

QString TsFileReader::locationText() const
{
    return QStringLiteral("at %3:%1:%2")
        .arg(QString::number(m_xml.lineNumber()), QString::number(m_xml.columnNumber()),
            m_options.inputFileName);
}

void TsFileReader::reportUnexpectedToken()
{
    if (m_xml.isComment() || m_xml.error() == QXmlStreamReader::CustomError)
        return;
    const QString location = locationText();
    QString message;
    switch (m_xml.tokenType()) {
    case QXmlStreamReader::StartElement:
        message = QStringLiteral("Unexpected tag <%1> %2").arg(m_xml.name().toString(), location);
        break;
    case QXmlStreamReader::Characters: {
        QString text = m_xml.text().toString();
        if (text.size() > 30)
            text = text.left(30) + QLatin1String("[...]");
        message = QStringLiteral("Unexpected characters '%1' %2").arg(text, location);
        break;
    }
    case QXmlStreamReader::EntityReference:
        message
            = QStringLiteral("Unexpected entity '&%1;' %2").arg(m_xml.name().toString(), location);
        break;
    case QXmlStreamReader::ProcessingInstruction:
        message = QStringLiteral("Unexpected processing instruction %1").arg(location);
        break;
    default: {
        QString reason = m_xml.errorString();
        // An end tag reaches a loop that did not open its element when a
        // comment cut a text short; the XML reader itself sees no error.
        if (reason.isEmpty() && m_xml.isEndElement())
            reason = QStringLiteral("Unexpected end tag </%1>.").arg(m_xml.name().toString());
        message = QStringLiteral("Parse error %1: %2").arg(location, reason);
        break;
    }
    }
    m_xml.raiseError(message);
}

void TsFileReader::rejectExternalEntities()
{
    // The XML reader never fetches an external entity and silently leaves
    // its references out of the text, which would quietly change messages.
    for (const QXmlStreamEntityDeclaration &entity : m_xml.entityDeclarations()) {
        if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty()) {
            m_xml.raiseError(QStringLiteral("Unexpected external entity '%1' %2")
                                 .arg(entity.name().toString(), locationText()));
            return;
        }
    }
}

} // namespace

bool readTsFileReference(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    catalog.setLocationStyle(LocationStyle::Omitted);
    TsFileReader reader(device, options);
    return reader.read(catalog);
}

bool readTsFile(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    // The fast path needs the whole document; the device may be sequential,
    // so the reference reader gets the same bytes again from memory. A
    // buffer not yet read from (how the catalogue loads files) shares its
    // bytes instead of copying them.
    QByteArray document;
    auto *buffer = qobject_cast<QBuffer *>(&device);
    if (buffer && buffer->isReadable() && buffer->pos() == 0) {
        document = buffer->data();
        buffer->seek(buffer->size());
    } else {
        document = device.readAll();
    }
    catalog.setLocationStyle(LocationStyle::Omitted);
    TsReadPieces split;
    const Jobs readJobs = options.formatSettings<TsSettings>().readJobs;
    split.jobs = readJobs.withCount(resolvedJobCount(readJobs));
    // Pieces small enough to keep every thread busy to the end, large
    // enough that their number costs nothing.
    if (split.jobs.count > 1)
        split.pieceSize = qsizetype(128) * 1024;
    if (readTsDocumentFast(catalog, document, split))
        return true;
    QBuffer again(&document);
    again.open(QIODevice::ReadOnly);
    return readTsFileReference(catalog, again, options);
}
