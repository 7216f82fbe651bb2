// SPDX-License-Identifier: Apache-2.0
// Fast path of the TS reader: the reading rules of the reference reader on
// the tokens of FastXml::Scanner, which keeps spans into the bytes in memory;
// strings are built only for the values the TS rules keep. Every doubt is a "give up" (false),
// never an error: the reference reader then reads the same bytes and says what is wrong. The result
// is collected apart from the catalogue and applied only once the whole document has been read.
//
// A large document is read in pieces on several threads. The pieces begin at context start tags
// found by a plain byte search; a piece that does not end exactly where the next one begins, at
// the root's level, is given up, so a search that hit something else (a comment, say) costs time
// but never changes the result: the whole document is then read as one piece. Locations depend on
// the locations before them (relative lines, the current file), so a piece only keeps them as
// written, and they are resolved in document order as the pieces are taken in turn.
#include "formats/ts/ts_fast_reader.h"

#include "catalog/fresh_message_list.h"
#include "catalog/message_catalog.h"
#include "formats/ts/ts_elements.h"
#include "formats/ts/ts_fast_xml.h"
#include "formats/ts/ts_locations.h"
#include "formats/ts/ts_reading_rules.h"
#include "formats/ts/ts_text_escaping.h"

#include "parallel/parallel_work.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>
#include <utility>
#include <vector>

namespace {

using FastXml::Attribute;
using FastXml::Scanner;
using Token = Scanner::Token;

// A location as the document writes it.
struct WrittenLocation {
    qsizetype message; // its message's position in the piece
    QString fileName; // empty when not given
    LineAttribute line;
};

// What a piece of the document gives, in document order. Its messages
// (without their locations) go to the end of a list of its own, or, when
// the document is read in pieces, to places made for them beforehand in the
// list of all messages, so that they are neither copied nor held twice.
struct PieceResult {
    bool read = false;
    QList<QByteArray> codecs;
    QList<std::pair<QString, QString>> extras;
    QList<CatalogMessage> ownMessages;
    bool placed = false; // the messages go to places instead of ownMessages
    CatalogMessage *places = nullptr;
    qsizetype placeCount = 0;
    qsizetype messageCount = 0;
    std::vector<WrittenLocation> locations;

    // The next message, default-constructed; nullptr when no place is left.
    CatalogMessage *addMessage()
    {
        if (!placed) {
            ++messageCount;
            return &ownMessages.emplaceBack();
        }
        return messageCount < placeCount ? &places[messageCount++] : nullptr;
    }
    CatalogMessage &message(qsizetype i) { return placed ? places[i] : ownMessages[i]; }
};

// What a successful read gives the catalogue, in the order it is applied.
struct FastResult {
    QString targetLanguage;
    QString sourceLanguage;
    QList<QByteArray> codecs;
    QList<std::pair<QString, QString>> extras;
    QList<CatalogMessage> messages;
    LocationStyle locationStyle = LocationStyle::Omitted;
};

// The element rule of the scanner's current start tag that level allows, or nullptr.
const TsElementRule *startOf(const Scanner &xml, TsLevel level)
{
    return findTsElement(level, xml.name().latin1());
}

bool isStartOf(const Scanner &xml, TsLevel level, TsElement element)
{
    const TsElementRule *rule = startOf(xml, level);
    return rule && rule->element == element;
}

class FastTsReader {
public:
    explicit FastTsReader(const Scanner &xml)
        : m_xml(xml)
    {
    }
    // The root's children from the scanner's position to the end of its
    // piece, then in the last piece the root's end tag and the trailer.
    bool readPiece(PieceResult &result, bool last);

private:
    bool readContext(PieceResult &result);
    bool readMessage(PieceResult &result, const QString &context);
    bool readLocation(PieceResult &result);
    bool readTranslation(CatalogMessage &message);
    bool readTranslationText(QString &text);
    bool readText(QString &text);
    // A byte element at its start tag (false for any other element).
    bool readByte(QString &text);
    // Plain element text with comments skipped, as QXmlStreamReader's
    // readElementText gives it; a context name also takes byte elements.
    enum class ByteElements { Refused, Taken };
    bool readPlainText(QString &text, ByteElements bytes);
    // How a level's children end: at the level's end tag, at the end of a
    // piece (the root's level only) or where the fast path gives up.
    enum class LevelEnd { EndTag, PieceEnd, GiveUp };
    // The next element of a level (blank text and comments skipped); nullptr
    // where the level ends (end set).
    template <TsLevel level> const TsElementRule *nextChild(LevelEnd &end);
    const TsElementRule *startOf(TsLevel level) const { return ::startOf(m_xml, level); }
    bool isStartOf(TsLevel level, TsElement element) const
    {
        return ::isStartOf(m_xml, level, element);
    }
    QString extraKey() const { return tsExtraKey(m_xml.name().latin1()); }
    // The attribute test of the shared reading rules.
    auto attributeTest() const
    {
        return
            [this](const char *name, const char *value) { return m_xml.attributeIs(name, value); };
    }

    Scanner m_xml;
    QString m_lastFileName;
    QString m_scratchName;
    QString m_scratchLine;
    QString m_scratchValue;
};

bool FastTsReader::readPiece(PieceResult &result, bool last)
{
    LevelEnd end = LevelEnd::GiveUp;
    while (const TsElementRule *rule = nextChild<TsLevel::Ts>(end)) {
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
    // The root ends in the last piece, and only there.
    if (last)
        return end == LevelEnd::EndTag && m_xml.scanTrailer();
    return end == LevelEnd::PieceEnd;
}

template <TsLevel level> const TsElementRule *FastTsReader::nextChild(LevelEnd &end)
{
    for (;;) {
        switch (m_xml.next()) {
        case Token::End:
            end = LevelEnd::EndTag;
            return nullptr;
        case Token::Text:
            if (!m_xml.isBlankText())
                return nullptr;
            break;
        case Token::Comment:
            break;
        case Token::PieceEnd:
            if (level == TsLevel::Ts)
                end = LevelEnd::PieceEnd;
            return nullptr;
        case Token::GiveUp:
            return nullptr;
        case Token::Start:
            return startOf(level);
        }
    }
}

bool FastTsReader::readContext(PieceResult &result)
{
    QString contextName;
    LevelEnd end = LevelEnd::GiveUp;
    while (const TsElementRule *rule = nextChild<TsLevel::Context>(end)) {
        if (rule->element == TsElement::Name) {
            if (!readPlainText(contextName, ByteElements::Taken))
                return false;
        } else if (!readMessage(result, contextName)) {
            return false;
        }
    }
    return end == LevelEnd::EndTag;
}

bool FastTsReader::readMessage(PieceResult &result, const QString &context)
{
    // Built in place; a document given up on drops the whole list anyway.
    CatalogMessage *place = result.addMessage();
    if (!place)
        return false;
    CatalogMessage &message = *place;
    message.setContext(context);
    message.setType(MessageState::Finished);
    if (const Attribute *a = m_xml.attribute("id"))
        message.setId(Scanner::decodedAttribute(*a));
    setMessageFlags(message, attributeTest());

    LevelEnd end = LevelEnd::GiveUp;
    while (const TsElementRule *rule = nextChild<TsLevel::Message>(end)) {
        switch (rule->element) {
        case TsElement::Location:
            if (!readLocation(result))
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
    return end == LevelEnd::EndTag;
}

bool FastTsReader::readLocation(PieceResult &result)
{
    const QString &name = m_xml.attributeText("filename", m_scratchName);
    WrittenLocation location { result.messageCount - 1, QString(),
        parseLineAttribute(m_xml.attributeText("line", m_scratchLine)) };
    // Runs of locations in one file share one string.
    if (!name.isEmpty()) {
        if (name != m_lastFileName)
            m_lastFileName = name;
        location.fileName = m_lastFileName;
    }
    result.locations.push_back(std::move(location));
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
        case Token::PieceEnd:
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
        case Token::PieceEnd:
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
        case Token::PieceEnd:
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
        case Token::PieceEnd:
        case Token::GiveUp:
            return false;
        }
    }
}

// The first place of the bytes of what in [from, end), or nullptr: each of
// its first byte found with memchr, the rest compared (a general search
// costs twice as much on markup).
const char *findBytes(const char *from, const char *end, QByteArrayView what)
{
    const qsizetype length = what.size();
    for (const char *p = from; end - p >= length;) {
        const auto *hit = static_cast<const char *>(std::memchr(p, what.front(), size_t(end - p)));
        if (!hit || end - hit < length)
            return nullptr;
        if (std::memcmp(hit, what.data(), size_t(length)) == 0)
            return hit;
        p = hit + 1;
    }
    return nullptr;
}

// Whether the byte after an element's name in a start tag ends the name.
bool isTagNameEnd(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The document up to the root's children: the prolog and the root's start
// tag with the languages; false where the fast path gives up.
bool readHead(Scanner &xml, FastResult &result)
{
    if (!xml.scanProlog())
        return false;
    if (xml.next() != Token::Start || !isStartOf(xml, TsLevel::Document, TsElement::Ts))
        return false;
    if (const Attribute *a = xml.attribute("language"))
        result.targetLanguage = Scanner::decodedAttribute(*a);
    if (const Attribute *a = xml.attribute("sourcelanguage"))
        result.sourceLanguage = Scanner::decodedAttribute(*a);
    return true;
}

// Where the pieces of the root's children begin: at begin, then at the first
// context start tag at least pieceSize bytes after the previous start.
std::vector<const char *> pieceStarts(const char *begin, const char *end, qsizetype pieceSize)
{
    std::vector<const char *> starts { begin };
    constexpr QByteArrayView tag("<context");
    for (const char *from = begin + pieceSize; from < end;) {
        const char *found = findBytes(from, end, tag);
        if (!found)
            break;
        const char *after = found + tag.size();
        if (after < end && isTagNameEnd(*after)) {
            starts.push_back(found);
            from = found + pieceSize;
        } else {
            from = after;
        }
    }
    return starts;
}

// Gives the piece's locations to its messages, resolved after those of the
// pieces before it.
void resolveLocations(PieceResult &piece, TsLocationState &state, TsMessageLocations &locations)
{
    const std::vector<WrittenLocation> &written = piece.locations;
    // A message without locations keeps none and changes nothing.
    for (size_t i = 0; i < written.size();) {
        const qsizetype message = written[i].message;
        startTsMessageLocations(state, locations);
        for (; i < written.size() && written[i].message == message; ++i)
            addTsLocation(state, locations, written[i].fileName, written[i].line);
        piece.message(message).setLocations(locations.locations);
    }
}

// The message start tags in the bytes: at least as many as the messages
// there, as the search also finds those in comments.
qsizetype messageTagCount(const char *begin, const char *end)
{
    constexpr QByteArrayView tag("<message");
    qsizetype count = 0;
    for (const char *from = begin; from < end;) {
        const char *found = findBytes(from, end, tag);
        if (!found)
            break;
        const char *after = found + tag.size();
        count += after < end && isTagNameEnd(*after);
        from = after;
    }
    return count;
}

// Reads the root's children in the pieces that begin at starts, on up to jobs
// threads, into the result.
bool readPieces(const Scanner &head, const std::vector<const char *> &starts, const char *end,
    const Jobs &jobs, FastResult &result)
{
    const qsizetype count = qsizetype(starts.size());
    const auto pieceEnd = [&](qsizetype i) { return i + 1 == count ? end : starts[size_t(i) + 1]; };
    std::vector<PieceResult> pieces(starts.size());
    if (count > 1) {
        runEach(count, jobs, [&](qsizetype i) {
            pieces[size_t(i)].placeCount = messageTagCount(starts[size_t(i)], pieceEnd(i));
        });
        qsizetype placeCount = 0;
        for (const PieceResult &piece : pieces)
            placeCount += piece.placeCount;
        makeFreshMessageList(result.messages, placeCount, jobs);
        CatalogMessage *places = result.messages.data();
        for (PieceResult &piece : pieces) {
            piece.placed = true;
            piece.places = places;
            places += piece.placeCount;
        }
    }
    TsLocationState state;
    TsMessageLocations locations;
    bool placesLeft = false;
    const bool read = runInOrder(
        count, jobs, count,
        [&](qsizetype i) {
            const bool last = i + 1 == count;
            FastTsReader reader(head.piece(starts[size_t(i)], pieceEnd(i), last));
            PieceResult &piece = pieces[size_t(i)];
            piece.read = reader.readPiece(piece, last);
        },
        [&](qsizetype i) {
            PieceResult &piece = pieces[size_t(i)];
            if (!piece.read)
                return false;
            resolveLocations(piece, state, locations);
            result.codecs.append(std::move(piece.codecs));
            result.extras.append(std::move(piece.extras));
            if (!piece.placed)
                result.messages = std::move(piece.ownMessages);
            placesLeft = placesLeft || piece.messageCount < piece.placeCount;
            piece.locations = {};
            return true;
        });
    result.locationStyle = state.style;
    if (read && placesLeft) {
        // Message tags in comments: the places they were counted for go.
        qsizetype kept = 0;
        for (const PieceResult &piece : pieces) {
            const qsizetype first = piece.places - result.messages.data();
            for (qsizetype i = 0; i < piece.messageCount; ++i, ++kept) {
                if (kept != first + i)
                    result.messages[kept] = std::move(result.messages[first + i]);
            }
        }
        result.messages.resize(kept);
    }
    return read;
}

} // namespace

bool readTsDocumentFast(
    MessageCatalog &catalog, const QByteArray &document, const TsReadPieces &split)
{
    FastResult result;
    Scanner head(document);
    if (!readHead(head, result))
        return false;
    const char *end = document.constData() + document.size();
    const std::vector<const char *> starts = split.pieceSize > 0
        ? pieceStarts(head.position(), end, split.pieceSize)
        : std::vector<const char *> { head.position() };
    if (!readPieces(head, starts, end, split.jobs, result)) {
        // The search may have found a context start tag where there is none.
        if (starts.size() == 1)
            return false;
        result.codecs.clear();
        result.extras.clear();
        result.messages.clear();
        if (!readPieces(head, { head.position() }, end, 1, result))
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
