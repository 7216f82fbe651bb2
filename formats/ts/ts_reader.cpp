// TS reader: one streaming pass over QXmlStreamReader with one function per
// element level. Every loop stops as soon as the XML reader holds an error,
// so raising one error (reportUnexpectedToken) ends the whole read.
#include "formats/ts/ts_reader.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_fast_reader.h"
#include "formats/ts/ts_reading_rules.h"
#include "formats/ts/ts_text_escaping.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

namespace {

// Element and attribute names, compared without building strings per token.
const QLatin1String tsElement("TS");
const QLatin1String defaultCodecElement("defaultcodec");
const QLatin1String contextElement("context");
const QLatin1String nameElement("name");
const QLatin1String messageElement("message");
const QLatin1String sourceElement("source");
const QLatin1String oldSourceElement("oldsource");
const QLatin1String oldCommentElement("oldcomment");
const QLatin1String extraCommentElement("extracomment");
const QLatin1String translatorCommentElement("translatorcomment");
const QLatin1String locationElement("location");
const QLatin1String commentElement("comment");
const QLatin1String userDataElement("userdata");
const QLatin1String translationElement("translation");
const QLatin1String numerusFormElement("numerusform");
const QLatin1String lengthVariantElement("lengthvariant");
const QLatin1String byteElement("byte");
const QLatin1String extraElementPrefix("extra-");

const QLatin1String languageAttribute("language");
const QLatin1String sourceLanguageAttribute("sourcelanguage");
const QLatin1String idAttribute("id");
const QLatin1String numerusAttribute("numerus");
const QLatin1String utf8Attribute("utf8");
const QLatin1String encodingAttribute("encoding");
const QLatin1String fileNameAttribute("filename");
const QLatin1String lineAttribute("line");
const QLatin1String typeAttribute("type");
const QLatin1String variantsAttribute("variants");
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

class TsFileReader {
public:
    TsFileReader(QIODevice &device, CatalogIoOptions &options);
    bool read(MessageCatalog &catalog);

private:
    void readTs(MessageCatalog &catalog);
    void readContext(MessageCatalog &catalog);
    void readMessage(MessageCatalog &catalog, const QString &context);
    void readLocation(MessageCatalog &catalog, SourceLocationList &locations, QString &messageFile);
    void addLocation(MessageCatalog &catalog, SourceLocationList &locations, QString &messageFile,
        QStringView writtenName, QStringView lineText);
    void readTranslation(CatalogMessage &message);
    QString readTranslationText();
    QString readText();
    // A context name: character data and byte elements.
    QString readName();
    // At a byte start tag: appends its character and moves to its end tag;
    // false after reporting anything else inside it.
    bool readByte(QString &text);

    bool isStartOf(QLatin1String name) const
    {
        return m_xml.isStartElement() && m_xml.name() == name;
    }
    bool isExtraStart() const
    {
        return m_xml.isStartElement() && m_xml.name().startsWith(extraElementPrefix);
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
    // Last line seen per file name, the base of relative line numbers.
    QHash<QString, int> m_lastLines;
    // File of the latest message whose first location named one.
    QString m_currentFile;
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
            if (isStartOf(tsElement))
                readTs(catalog);
            else
                reportUnexpectedToken();
        }
    }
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
    m_lastLines.clear();
    m_currentFile.clear();

    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            return;
        if (isBlankText())
            continue;
        if (isStartOf(defaultCodecElement)) {
            const QString codec = m_xml.readElementText();
            // A text cut short by an error is not a codec name.
            if (!codec.isEmpty() && !m_xml.hasError())
                catalog.selectCodec(codec.toLatin1());
        } else if (isExtraStart()) {
            const QString key = m_xml.name().mid(extraElementPrefix.size()).toString();
            const QString value = readText();
            if (!m_xml.hasError()) {
                ExtraMap extras = catalog.extras();
                extras.insert(key, value);
                catalog.setExtras(extras);
            }
        } else if (isStartOf(contextElement)) {
            readContext(catalog);
        } else {
            reportUnexpectedToken();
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
        if (isStartOf(nameElement))
            contextName = readName();
        else if (isStartOf(messageElement))
            readMessage(catalog, contextName);
        else
            reportUnexpectedToken();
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
        message.setPlural(attributeValue(attributes, numerusAttribute) == QLatin1String("yes"));
        const QStringView utf8 = attributeValue(attributes, utf8Attribute);
        const bool both = utf8 == QLatin1String("both");
        message.setAlsoNonUtf8(both);
        message.setUtf8(both || utf8 == QLatin1String("true")
            || attributeValue(attributes, encodingAttribute) == QLatin1String("UTF-8"));
    }
    SourceLocationList locations;
    QString messageFile = m_currentFile;

    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement()) {
            message.setLocations(locations);
            catalog.append(message);
            return;
        }
        if (isBlankText())
            continue;
        if (isStartOf(sourceElement))
            message.setSourceText(readText());
        else if (isStartOf(locationElement))
            readLocation(catalog, locations, messageFile);
        else if (isStartOf(translationElement))
            readTranslation(message);
        else if (isStartOf(commentElement))
            message.setComment(readText());
        else if (isStartOf(oldSourceElement))
            message.setOldSourceText(readText());
        else if (isStartOf(oldCommentElement))
            message.setOldComment(readText());
        else if (isStartOf(extraCommentElement))
            message.setExtraComment(readText());
        else if (isStartOf(translatorCommentElement))
            message.setTranslatorComment(readText());
        else if (isStartOf(userDataElement))
            message.setUserData(readText());
        else if (isExtraStart()) {
            // The name must be taken before readText moves past the start tag.
            const QString key = m_xml.name().mid(extraElementPrefix.size()).toString();
            message.setExtra(key, readText());
        } else
            reportUnexpectedToken();
    }
}

void TsFileReader::readLocation(
    MessageCatalog &catalog, SourceLocationList &locations, QString &messageFile)
{
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        addLocation(catalog, locations, messageFile, attributeValue(attributes, fileNameAttribute),
            attributeValue(attributes, lineAttribute));
    }
    readText();
}

void TsFileReader::addLocation(MessageCatalog &catalog, SourceLocationList &locations,
    QString &messageFile, QStringView writtenName, QStringView lineText)
{
    QString fileName;
    if (writtenName.isEmpty()) {
        fileName = messageFile;
    } else {
        // A name that repeats the message's or the document's current file
        // shares that string instead of taking memory of its own.
        if (writtenName == messageFile)
            fileName = messageFile;
        else if (writtenName == m_currentFile)
            fileName = m_currentFile;
        else
            fileName = writtenName.toString();
        if (locations.isEmpty())
            m_currentFile = fileName;
        messageFile = fileName;
    }

    const LineAttribute parsedLine = parseLineAttribute(lineText);
    switch (parsedLine.kind) {
    case LineAttribute::Missing:
        // Both forms write a location without a line this way, so it says
        // nothing of the form while a location with a line has said it:
        // otherwise an absolute document whose last location has no line
        // would read back as relative and be rewritten so.
        locations.append(SourceLocation { fileName, -1 });
        if (catalog.locationStyle() == LocationStyle::Omitted)
            catalog.setLocationStyle(LocationStyle::Relative);
        return;
    case LineAttribute::Invalid:
        return;
    case LineAttribute::Relative: {
        // A sum beyond the range of a line number is treated like a line
        // that does not parse.
        auto last = m_lastLines.find(fileName);
        int line = 0;
        if (!relativeLine(last == m_lastLines.end() ? 0 : *last, parsedLine.value, &line))
            return;
        if (last == m_lastLines.end())
            m_lastLines.insert(fileName, line);
        else
            *last = line;
        locations.append(SourceLocation { fileName, line });
        catalog.setLocationStyle(LocationStyle::Relative);
        return;
    }
    case LineAttribute::Absolute:
        locations.append(SourceLocation { fileName, int(parsedLine.value) });
        catalog.setLocationStyle(LocationStyle::Absolute);
        return;
    }
}

void TsFileReader::readTranslation(CatalogMessage &message)
{
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const QStringView type = attributeValue(attributes, typeAttribute);
        if (type == QLatin1String("unfinished"))
            message.setType(MessageState::Unfinished);
        else if (type == QLatin1String("obsolete"))
            message.setType(MessageState::Obsolete);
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
        if (isStartOf(numerusFormElement)) {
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
    if (attributeValue(m_xml.attributes(), variantsAttribute) != QLatin1String("yes"))
        return readText();
    QString text;
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isEndElement())
            break;
        if (isBlankText())
            continue;
        if (isStartOf(lengthVariantElement)) {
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
        } else if (isStartOf(byteElement)) {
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
        } else if (isStartOf(byteElement)) {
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
    // so the reference reader gets the same bytes again from memory.
    QByteArray document = device.readAll();
    catalog.setLocationStyle(LocationStyle::Omitted);
    if (readTsDocumentFast(catalog, document))
        return true;
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    return readTsFileReference(catalog, buffer, options);
}
