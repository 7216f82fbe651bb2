// SPDX-License-Identifier: Apache-2.0
// PO reader: one pass over the lines of the file held in memory, collecting
// the lines of an entry and turning the entry into a catalogue message when
// the next one begins.
#include "formats/po/po_reader.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/text_codec.h"
#include "formats/po/po_mapping.h"
#include "formats/po/po_text.h"

#include <QIODevice>
#include <QTextCodec>

namespace {

// The text of a keyword: while it is one string without escapes it is a view
// of the file's bytes (the common case, which then costs no copy), else the
// bytes decoded so far.
struct PoField {
    // Holds the value only while copied is false; afterwards bytes alone counts and the view is
    // out of date.
    QByteArrayView view;
    QByteArray bytes;
    bool copied = false;

    bool isEmpty() const { return copied ? bytes.isEmpty() : view.isEmpty(); }
    QString text() const { return QString::fromUtf8(copied ? QByteArrayView(bytes) : view); }
    QByteArray &decodedBytes()
    {
        // Switches from view to buffer once, taking along what the view held, so that pieces
        // already read stay in front of whatever is added later.
        if (!copied) {
            bytes = view.toByteArray();
            copied = true;
        }
        return bytes;
    }
    void append(QByteArrayView piece)
    {
        // For the pieces "", "ab" and "cd" the view is first empty, then "ab"; the third piece
        // forces the copy, and bytes becomes "abcd". An empty piece never causes a copy.
        if (!copied && view.isEmpty())
            view = piece;
        else if (!piece.isEmpty())
            decodedBytes().append(piece);
    }
};

// The lines of one entry, gathered by readLine and readKeywordLine until finishEntry turns them
// into the header or a message. The has flags tell a keyword with an empty string from a keyword
// that did not occur.
struct PendingEntry {
    int line = 0;
    // Views of the file's bytes, which outlive the entry.
    QList<QByteArrayView> translatorLines;
    QList<QByteArrayView> annotations; // the prefix included
    QList<QByteArrayView> extractedLines;
    QList<QByteArrayView> referenceLines;
    QList<QByteArrayView> flagLines;
    bool hasContext = false;
    bool hasSource = false;
    bool hasPlural = false;
    bool hasPrevious = false;
    bool hasPreviousContext = false;
    bool hasPreviousPlural = false;
    bool obsolete = false;
    PoField context;
    PoField source;
    PoField plural;
    PoField previousContext;
    PoField previousSource;
    PoField previousPlural;
    QList<PoField> translations;

    bool isEmpty() const
    {
        // Plural and translations need no test here, since readKeywordLine accepts them only after
        // a msgid, which sets hasSource.
        return !hasSource && !hasContext && !hasPrevious && translatorLines.isEmpty()
            && annotations.isEmpty() && extractedLines.isEmpty() && referenceLines.isEmpty()
            && flagLines.isEmpty();
    }
    bool isComplete() const { return hasSource && !translations.isEmpty(); }
    // Empty again; the lists keep their room for the next entry.
    void reset()
    {
        line = 0;
        for (QList<QByteArrayView> *lines :
            { &translatorLines, &annotations, &extractedLines, &referenceLines, &flagLines })
            lines->clear();
        hasContext = hasSource = hasPlural = hasPrevious = false;
        hasPreviousContext = hasPreviousPlural = obsolete = false;
        for (PoField *field :
            { &context, &source, &plural, &previousContext, &previousSource, &previousPlural })
            *field = PoField();
        translations.clear();
    }
};

// sizeof counts the closing NUL, hence the minus one: 9 - 1 = 8 characters.
constexpr qsizetype annotationPrefixLength = sizeof(PoAnnotationPrefix) - 1;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedLeft(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.sliced(i);
}

// Removes just the separator after the comment sign, so further indentation stays part of the
// comment: "  a" becomes " a".
QByteArrayView withoutOneSpace(QByteArrayView text)
{
    return !text.isEmpty() && text[0] == ' ' ? text.sliced(1) : text;
}

QString joinedLines(const QList<QByteArrayView> &lines)
{
    QByteArray joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += lines.at(i);
    }
    return QString::fromUtf8(joined);
}

// The arguments of an annotation: quoted strings and plain words.
bool annotationArguments(QByteArrayView text, QStringList *arguments)
{
    // Scans left to right. A quote opens a string only at the start of an argument; inside a plain
    // word it is an ordinary character. No arguments at all is a success with an empty list, while
    // a bad quoted string gives false and may leave earlier arguments in the list.
    qsizetype position = 0;
    while (true) {
        while (position < text.size() && isBlank(text[position]))
            ++position;
        if (position == text.size())
            return true;
        if (text[position] == '"') {
            QByteArray bytes;
            QString error;
            if (!decodeQuotedString(text, &position, bytes, &error))
                return false;
            arguments->append(QString::fromUtf8(bytes));
            continue;
        }
        const qsizetype start = position;
        while (position < text.size() && !isBlank(text[position]))
            ++position;
        arguments->append(QString::fromUtf8(text.sliced(start, position - start)));
    }
}

// Reads one file: read() splits the bytes into lines, readLine sorts them by their first
// characters, and finishEntry passes each complete entry to addHeader or addMessage. Header values
// go straight into the catalogue, messages wait in m_messages until handOver().
class PoFileReader {
public:
    PoFileReader(MessageCatalog &catalog, CatalogIoOptions &options)
        : m_catalog(catalog)
        , m_options(options)
    {
    }
    bool read(QByteArray data);
    // Hands the messages read so far to the catalogue, also after a failure.
    void handOver();

private:
    bool fail(const QString &what, int line)
    {
        // The result is always false, so that callers can report and stop in one return statement.
        m_options.addDiagnostic(
            QStringLiteral("%1 at %2:%3").arg(what, m_options.inputFileName).arg(line));
        return false;
    }
    bool convertCharset(QByteArray &data);
    bool readLine(QByteArrayView line, int lineNumber);
    bool readKeywordLine(QByteArrayView text, int lineNumber, bool obsolete, bool previous);
    bool readStrings(QByteArrayView text, qsizetype position, int lineNumber);
    // Ends the entry being read when it is complete; false (with the
    // diagnostic) when it has keywords but no msgstr.
    bool finishEntry(int lineNumber);
    void addHeader(const PendingEntry &entry);
    void addMessage(const PendingEntry &entry);
    void addReferences(CatalogMessage &message, QByteArrayView line);

    MessageCatalog &m_catalog;
    CatalogIoOptions &m_options;
    PendingEntry m_entry;
    // Collected and handed over at the end: appending one by one would
    // update the catalogue's indexes for every message.
    QList<CatalogMessage> m_messages;
    PoField *m_target = nullptr; // the text that continuation lines extend
    bool m_headerSeen = false;
    bool m_anyLocation = false;
    bool m_relativeLocations = false;
};

bool PoFileReader::convertCharset(QByteArray &data)
{
    // The header comes first; its Content-Type names the charset in ASCII,
    // which every charset gettext allows keeps as it is.
    const qsizetype limit = qMin<qsizetype>(data.size(), 65536);
    const QByteArrayView head(data.constData(), limit);
    // The field begins a header line: right after a quote or a "\n"
    // escape, never inside another field's value.
    qsizetype field = -1;
    for (qsizetype at = head.indexOf("Content-Type:"); at >= 0;
         at = head.indexOf("Content-Type:", at + 1)) {
        // The quote must not be an escaped one, which would be a character inside a value.
        const bool afterQuote = at >= 1 && head[at - 1] == '"' && (at < 2 || head[at - 2] != '\\');
        // An "n" after a backslash is a line feed only if that backslash is not itself escaped: in
        // "\\nContent-Type:" with two backslashes the field name follows a literal backslash and
        // the letter n.
        const bool afterLineFeed = at >= 2 && head[at - 2] == '\\' && head[at - 1] == 'n'
            && (at < 3 || head[at - 3] != '\\');
        if (afterQuote || afterLineFeed) {
            field = at;
            break;
        }
    }
    if (field < 0)
        return true;
    const qsizetype charset = head.indexOf("charset=", field);
    if (charset < 0)
        return true;
    // Skips the 8 characters of "charset=". The name then runs up to the first character outside
    // the set below, which is normally the backslash of the closing "\n" escape.
    qsizetype end = charset + 8;
    while (end < limit
        && (QChar::isLetterOrNumber(uchar(head[end])) || head[end] == '-' || head[end] == '_'
            || head[end] == '.' || head[end] == ':'))
        ++end;
    const QByteArray name = head.sliced(charset + 8, end - charset - 8).toByteArray();
    const QByteArray lower = name.toLower();
    // These names need no conversion: ASCII is a subset of UTF-8, and "CHARSET" is the placeholder
    // that gettext templates carry until somebody fills it in.
    if (lower == "utf-8" || lower == "utf8" || lower == "charset" || lower == "ascii"
        || lower == "us-ascii" || lower.isEmpty())
        return true;
    QTextCodec *codec = textCodecForName(name);
    if (codec == nullptr) {
        // Line feeds before the charset name plus one give its line, counted from 1 as in read().
        const int line = int(head.first(charset).count('\n')) + 1;
        return fail(QStringLiteral("Unknown charset '%1'").arg(QString::fromLatin1(name)), line);
    }
    // From here on the data is UTF-8 whatever the file used, which PoField::text() and the other
    // fromUtf8 calls rely on.
    data = codec->toUnicode(data).toUtf8();
    return true;
}

void PoFileReader::handOver()
{
    // An empty catalogue takes the list as it is (shared, not copied).
    if (m_catalog.messageCount() == 0) {
        m_catalog.setMessages(m_messages);
    } else {
        for (const CatalogMessage &message : std::as_const(m_messages))
            m_catalog.append(message);
    }
    m_messages.clear();
}

bool PoFileReader::read(QByteArray data)
{
    // The byte order mark has to go first, or the first line would begin with neither '#', a quote
    // nor a keyword.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    if (!convertCharset(data))
        return false;
    // Taken only after the conversion, which replaces the buffer. The views in m_entry point into
    // this buffer, so data must stay unchanged until the last finishEntry below has turned them
    // into strings.
    const char *p = data.constData();
    const char *const end = p + data.size();
    int lineNumber = 0;
    while (p < end) {
        ++lineNumber;
        const char *lineEnd = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        if (lineEnd == nullptr)
            lineEnd = end;
        QByteArrayView line(p, lineEnd - p);
        // Accepts files with CR LF line ends; without this the CR would count as text after the
        // closing quote.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!readLine(line, lineNumber))
            return false;
        p = lineEnd + 1;
    }
    // No further line follows to end the last entry, so it is ended here; a missing msgstr is
    // reported on the line after the last.
    if (!finishEntry(lineNumber + 1))
        return false;
    // Without any location the style stays as readPoFile set it. The style is known only now,
    // because the locations come after the header that may ask for relative ones.
    if (m_anyLocation)
        m_catalog.setLocationStyle(
            m_relativeLocations ? LocationStyle::Relative : LocationStyle::Absolute);
    return true;
}

bool PoFileReader::readLine(QByteArrayView line, int lineNumber)
{
    const QByteArrayView text = trimmedLeft(line);
    if (text.isEmpty()) {
        // A blank line ends the string but not the entry: a msgstr may still follow its msgid
        // after one, whereas a bare continuation string is then an error.
        m_target = nullptr;
        return true;
    }
    if (text[0] == '"')
        return readStrings(text, 0, lineNumber);
    if (text[0] != '#')
        return readKeywordLine(text, lineNumber, false, false);
    // "#~" and "#|" lines hold keywords and strings rather than comment text, so they are sorted
    // out before the comment kinds below.
    if (text.startsWith("#~")) {
        QByteArrayView rest = text.sliced(2);
        const bool previous = rest.startsWith('|');
        if (previous)
            rest = rest.sliced(1);
        rest = trimmedLeft(rest);
        // A bare "#~" is skipped and leaves m_target alone, so a continuation string may follow
        // it.
        if (rest.isEmpty())
            return true;
        return readKeywordLine(rest, lineNumber, true, previous);
    }
    if (text.startsWith("#|"))
        return readKeywordLine(trimmedLeft(text.sliced(2)), lineNumber, false, true);

    // A comment begins the next entry once this one has its msgstr.
    m_target = nullptr;
    // Only a msgid makes a comment end the entry. Comments between msgctxt and msgid join the
    // current entry, but one between msgid and msgstr fails with "Missing msgstr".
    if (m_entry.hasSource && !finishEntry(lineNumber))
        return false;
    if (m_entry.isEmpty())
        m_entry.line = lineNumber;
    const QByteArrayView body = text.sliced(1);
    // A lone "#" is treated as a translator comment and adds an empty line, which keeps the
    // paragraphs of a longer comment apart.
    const char kind = body.isEmpty() ? ' ' : body[0];
    switch (kind) {
    case '.':
        m_entry.extractedLines.append(withoutOneSpace(body.sliced(1)));
        break;
    case ':':
        // Kept raw, as addReferences skips blanks itself.
        m_entry.referenceLines.append(body.sliced(1));
        break;
    case ',':
        m_entry.flagLines.append(body.sliced(1));
        break;
    default: {
        const QByteArrayView comment = withoutOneSpace(body);
        if (comment.startsWith(PoAnnotationPrefix))
            m_entry.annotations.append(comment);
        else
            m_entry.translatorLines.append(comment);
    }
    }
    return true;
}

bool PoFileReader::readKeywordLine(
    QByteArrayView text, int lineNumber, bool obsolete, bool previous)
{
    // Reached for continuation lines behind "#~" or "#|", which extend m_target like unprefixed
    // ones.
    if (text.startsWith('"'))
        return readStrings(text, 0, lineNumber);
    qsizetype length = 0;
    while (length < text.size() && (QChar::isLetter(uchar(text[length])) || text[length] == '_'))
        ++length;
    const QByteArrayView keyword = text.first(length);
    int index = -1;
    // For "msgstr[2]" length is 6 and close is 8, so the text between them gives index 2 and
    // length moves to 9, where the strings begin. The keyword view was taken before and stays
    // "msgstr". A plain msgstr keeps index -1.
    if (length < text.size() && text[length] == '[') {
        qsizetype close = text.indexOf(']', length);
        bool ok = false;
        if (close > length + 1)
            index = text.sliced(length + 1, close - length - 1).toInt(&ok);
        // Refuses "msgstr[]", "msgstr[x]", a negative number, a missing bracket and an index on
        // any other keyword. Without a closing bracket the whole text is quoted in the message.
        if (!ok || index < 0 || keyword != "msgstr")
            return fail(
                QStringLiteral("Invalid keyword '%1'")
                    .arg(QString::fromUtf8(text.first(close < 0 ? text.size() : close + 1))),
                lineNumber);
        length = close + 1;
    }
    // Quotes the keyword, with its index if it had one; when the line starts with no keyword, its
    // first 20 bytes at most.
    auto unexpected = [&]() {
        return fail(QStringLiteral("Unexpected '%1'")
                        .arg(QString::fromUtf8(
                            text.first(length == 0 ? qMin<qsizetype>(text.size(), 20) : length))),
            lineNumber);
    };
    PendingEntry &entry = m_entry;

    // Previous texts stand before the msgid they belong to, so one that follows a msgid already
    // opens the next entry. Their keywords set separate fields and never count as the entry's own
    // msgctxt or msgid.
    if (previous) {
        if (entry.hasSource && !finishEntry(lineNumber))
            return false;
        if (entry.isEmpty())
            entry.line = lineNumber;
        entry.hasPrevious = true;
        if (keyword == "msgctxt") {
            entry.hasPreviousContext = true;
            m_target = &entry.previousContext;
        } else if (keyword == "msgid") {
            m_target = &entry.previousSource;
        } else if (keyword == "msgid_plural") {
            entry.hasPreviousPlural = true;
            m_target = &entry.previousPlural;
        } else {
            return unexpected();
        }
    } else if (keyword == "msgctxt" || keyword == "msgid") {
        // Either keyword begins a new entry if the current one has its msgid. A msgid after a
        // msgctxt does not, because only the source is tested.
        if (entry.hasSource && !finishEntry(lineNumber))
            return false;
        if (entry.isEmpty())
            entry.line = lineNumber;
        if (keyword == "msgctxt") {
            // Two msgctxt lines without a msgid between them.
            if (entry.hasContext)
                return unexpected();
            entry.hasContext = true;
            m_target = &entry.context;
        } else {
            entry.hasSource = true;
            m_target = &entry.source;
        }
        // Set by msgctxt and again by msgid, so the msgid line decides; the prefix of later lines
        // is not looked at.
        entry.obsolete = obsolete;
    } else if (keyword == "msgid_plural") {
        // The plural has to come between msgid and the first msgstr, since its presence decides
        // which form of msgstr is accepted.
        if (!entry.hasSource || entry.hasPlural || !entry.translations.isEmpty())
            return unexpected();
        entry.hasPlural = true;
        m_target = &entry.plural;
    } else if (keyword == "msgstr") {
        // Without a plural exactly one unindexed msgstr is allowed. With a plural the indexes must
        // run from 0 without gaps or repeats: msgstr[1] is accepted only when one translation is
        // stored.
        const bool expected = entry.hasSource
            && (index < 0 ? !entry.hasPlural && entry.translations.isEmpty()
                          : entry.hasPlural && index == entry.translations.size());
        if (!expected)
            return unexpected();
        entry.translations.append(PoField());
        // Points into the list, so it holds only until the next append or clear. Both are covered:
        // the append above is followed by this line, and finishEntry drops the pointer before the
        // reset.
        m_target = &entry.translations.last();
    } else {
        return unexpected();
    }
    return readStrings(text, length, lineNumber);
}

bool PoFileReader::readStrings(QByteArrayView text, qsizetype position, int lineNumber)
{
    // No text is open at the start of the file, after a blank line or after a comment.
    if (m_target == nullptr)
        return fail(QStringLiteral("Unexpected string"), lineNumber);
    bool any = false;
    while (true) {
        while (position < text.size() && isBlank(text[position]))
            ++position;
        if (position == text.size())
            break;
        if (text[position] != '"')
            return fail(QStringLiteral("Unexpected text after the string"), lineNumber);
        qsizetype end = position + 1;
        // Looks for the closing quote and stops early at a backslash. Only a string with an escape
        // or without an end goes through the slower decoding below.
        while (end < text.size() && text[end] != '"' && text[end] != '\\')
            ++end;
        if (end < text.size() && text[end] == '"') {
            m_target->append(text.sliced(position + 1, end - position - 1));
            position = end + 1;
        } else {
            QString error;
            // Asking for decodedBytes() moves the pieces read so far into the buffer. Decoding
            // restarts at the opening quote, as position has not moved yet.
            if (!decodeQuotedString(text, &position, m_target->decodedBytes(), &error))
                return fail(error, lineNumber);
        }
        any = true;
    }
    // A keyword needs at least one string, though it may be an empty one.
    if (!any)
        return fail(QStringLiteral("Missing string"), lineNumber);
    return true;
}

bool PoFileReader::finishEntry(int lineNumber)
{
    // The target may lie in the translations that the reset below clears.
    m_target = nullptr;
    if (m_entry.isEmpty())
        return true;
    if (!m_entry.hasSource) {
        // Comments after the last entry belong to none.
        if (!m_entry.hasContext && !m_entry.hasPrevious)
            return true;
        return fail(QStringLiteral("Missing msgid"), lineNumber);
    }
    if (!m_entry.isComplete())
        return fail(QStringLiteral("Missing msgstr"), lineNumber);
    // The header is the first entry of the file, with an empty msgid, no msgctxt and not obsolete.
    // An empty msgid anywhere later becomes an ordinary message.
    if (!m_headerSeen && !m_entry.obsolete && !m_entry.hasContext && m_entry.source.isEmpty())
        addHeader(m_entry);
    else
        addMessage(m_entry);
    // Set by whichever entry comes first, header or not, which closes the chance for a later
    // header.
    m_headerSeen = true;
    m_entry.reset();
    return true;
}

void PoFileReader::addHeader(const PendingEntry &entry)
{
    // Works on a copy that already holds the catalogue's extras, so they survive unless a key
    // below replaces them; the copy is stored at the end.
    ExtraMap extras = m_catalog.extras();
    if (!entry.translatorLines.isEmpty())
        extras.insert(QLatin1String(PoHeaderCommentExtraKey), joinedLines(entry.translatorLines));
    if (!entry.flagLines.isEmpty()) {
        QStringList flags;
        for (const QByteArrayView line : entry.flagLines) {
            for (const QByteArray &flag : line.toByteArray().split(',')) {
                const QByteArray trimmed = flag.trimmed();
                if (!trimmed.isEmpty())
                    flags.append(QString::fromUtf8(trimmed));
            }
        }
        extras.insert(QLatin1String(PoHeaderFlagsExtraKey), flags.join(QLatin1String(", ")));
    }
    // Fields outside the mapping are kept whole and in order, one per line. Mapped ones such as
    // Plural-Forms are left out here, since the mapping writes them itself.
    QString otherFields;
    const QString fields = entry.translations.first().text();
    for (const QString &field : fields.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only the first colon divides, so a value may contain more. A line without one is all
        // name and ends up among the other fields.
        const qsizetype colon = field.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? field : field.left(colon).trimmed();
        const QString value = colon < 0 ? QString() : field.mid(colon + 1).trimmed();
        if (name == QLatin1String("Language"))
            m_catalog.setTargetLanguage(value);
        else if (name == QLatin1String("X-Source-Language"))
            m_catalog.setSourceLanguage(value);
        else if (!isMappedHeaderField(name))
            otherFields += field + QLatin1Char('\n');
    }
    if (!otherFields.isEmpty())
        extras.insert(QLatin1String(PoHeaderExtraKey), otherFields);
    for (const QByteArrayView line : entry.annotations) {
        const QByteArrayView annotation = line.sliced(annotationPrefixLength);
        QStringList arguments;
        const qsizetype space = annotation.indexOf(' ');
        const QByteArrayView name = annotation.first(space < 0 ? annotation.size() : space);
        if (!annotationArguments(annotation.sliced(name.size()), &arguments))
            continue;
        if (name == "codec" && arguments.size() == 1)
            m_catalog.selectCodec(arguments.first().toLatin1());
        else if (name == "locations" && arguments == QStringList { QStringLiteral("relative") })
            m_relativeLocations = true;
        else if (name == "extra" && arguments.size() == 2)
            extras.insert(arguments.at(0), arguments.at(1));
    }
    m_catalog.setExtras(extras);
}

// Splits a "#:" line at blanks into references such as "main.cpp:12". A name between the isolate
// characters U+2068 and U+2069 may contain blanks itself.
void PoFileReader::addReferences(CatalogMessage &message, QByteArrayView line)
{
    static const QByteArrayView isolateStart("\xE2\x81\xA8");
    static const QByteArrayView isolateEnd("\xE2\x81\xA9");
    qsizetype position = 0;
    while (true) {
        while (position < line.size() && isBlank(line[position]))
            ++position;
        if (position == line.size())
            return;
        QByteArray name;
        QByteArrayView rest;
        qsizetype tokenEnd;
        if (line.sliced(position).startsWith(isolateStart)) {
            const qsizetype close = line.indexOf(isolateEnd, position);
            const qsizetype nameEnd = close < 0 ? line.size() : close;
            // The isolate characters take 3 bytes each in UTF-8. Without a closing one the name
            // runs to the end of the line.
            name = line.sliced(position + 3, nameEnd - position - 3).toByteArray();
            tokenEnd = close < 0 ? line.size() : close + 3;
            while (tokenEnd < line.size() && !isBlank(line[tokenEnd]))
                ++tokenEnd;
            rest = line.sliced(close < 0 ? line.size() : close + 3,
                tokenEnd - (close < 0 ? line.size() : close + 3));
        } else {
            tokenEnd = position;
            while (tokenEnd < line.size() && !isBlank(line[tokenEnd]))
                ++tokenEnd;
            const QByteArrayView token = line.sliced(position, tokenEnd - position);
            const qsizetype colon = token.lastIndexOf(':');
            // Only digits after the last colon make a line number: "a:b.c:7" gives "a:b.c" and 7,
            // while "a:b" stays a name as a whole and gets line -1.
            bool numeric = colon >= 0 && colon + 1 < token.size();
            for (qsizetype i = colon + 1; numeric && i < token.size(); ++i)
                numeric = token[i] >= '0' && token[i] <= '9';
            name = (numeric ? token.first(colon) : token).toByteArray();
            rest = numeric ? token.sliced(colon) : QByteArrayView();
        }
        int lineNumber = -1;
        if (rest.startsWith(':')) {
            bool ok = false;
            const int value = rest.sliced(1).toInt(&ok);
            // Digits too large for an int are not a line number, so the colon and digits go back
            // to the name and nothing is lost.
            if (ok)
                lineNumber = value;
            else
                name += rest.toByteArray();
        }
        message.addLocation(QString::fromUtf8(name), lineNumber);
        m_anyLocation = true;
        position = tokenEnd;
    }
}

// Builds the message in a fixed order: annotations first, as they take precedence over the plain
// PO lines, then context, comments and locations, then translations, on which the flags and the
// state depend.
void PoFileReader::addMessage(const PendingEntry &entry)
{
    CatalogMessage message;
    const QString context = entry.context.text();
    message.setSourceText(entry.source.text());
    ExtraMap extras;
    QString comment;
    QString flagsText;
    bool finishedEmpty = false;
    bool annotatedUnfinished = false;
    bool annotatedTranslatorComment = false;
    bool annotatedExtraComment = false;
    bool annotatedFlags = false;
    bool annotatedLocations = false;
    QList<QByteArrayView> translatorLines = entry.translatorLines;
    for (const QByteArrayView line : entry.annotations) {
        const QByteArrayView annotation = line.sliced(annotationPrefixLength);
        QStringList arguments;
        const qsizetype space = annotation.indexOf(' ');
        const QByteArrayView name = annotation.first(space < 0 ? annotation.size() : space);
        bool known = annotationArguments(annotation.sliced(name.size()), &arguments);
        const qsizetype count = arguments.size();
        // Lines with unparsable arguments, an unknown name or a wrong argument count are appended
        // after the ordinary translator lines, so their text is not dropped.
        if (!known) {
            // Arguments that do not parse: the line stays a comment (below).
        } else if (name == "id" && count == 1) {
            message.setId(arguments.first());
        } else if (name == "comment" && count == 1) {
            comment = arguments.first();
        } else if (name == "oldcomment" && count == 1) {
            message.setOldComment(arguments.first());
        } else if (name == "userdata" && count == 1) {
            message.setUserData(arguments.first());
        } else if (name == "utf8" && count == 1) {
            message.setUtf8(true);
            message.setAlsoNonUtf8(arguments.first() == QLatin1String("both"));
        } else if (name == "state" && arguments == QStringList { QStringLiteral("finished") }) {
            // Needed because a message without a translation would otherwise come out as
            // unfinished.
            finishedEmpty = true;
        } else if (name == "state" && arguments == QStringList { QStringLiteral("unfinished") }) {
            annotatedUnfinished = true;
        } else if (name == "translatorcomment" && count == 1) {
            message.setTranslatorComment(arguments.first());
            annotatedTranslatorComment = true;
        } else if (name == "extracomment" && count == 1) {
            message.setExtraComment(arguments.first());
            annotatedExtraComment = true;
        } else if (name == "flags" && count == 1) {
            flagsText = arguments.first();
            annotatedFlags = true;
        } else if (name == "location" && count == 2) {
            bool ok = false;
            const int lineNumber = arguments.at(1).toInt(&ok);
            message.addLocation(arguments.first(), ok ? lineNumber : -1);
            annotatedLocations = true;
        } else if (name == "extra" && count == 2) {
            extras.insert(arguments.at(0), arguments.at(1));
        } else {
            known = false;
        }
        // An annotation this reader does not know stays a comment line.
        if (!known)
            translatorLines.append(line);
    }
    if (annotatedLocations)
        m_anyLocation = true;

    // Only the comment annotation allows the split, as a '|' may belong to the context itself.
    // With the comment "button", the msgctxt "Dialog|button" loses 6 + 1 characters and leaves
    // "Dialog". If the ending does not match, the whole msgctxt becomes the context.
    if (!comment.isEmpty() && entry.hasContext && context.endsWith(QLatin1Char('|') + comment)
        && context.size() > comment.size())
        message.setContext(context.chopped(comment.size() + 1));
    else
        message.setContext(context);
    message.setComment(comment);
    if (!annotatedTranslatorComment && !translatorLines.isEmpty())
        message.setTranslatorComment(joinedLines(translatorLines));
    if (!annotatedExtraComment && !entry.extractedLines.isEmpty())
        message.setExtraComment(joinedLines(entry.extractedLines));
    // Location annotations replace the "#:" lines as a whole; reading both would add the places
    // twice.
    if (!annotatedLocations) {
        for (const QByteArrayView line : entry.referenceLines)
            addReferences(message, line);
    }

    QStringList translations;
    translations.reserve(entry.translations.size());
    for (const PoField &translation : entry.translations)
        translations.append(translation.text());
    // Must come before the flags and the state, both of which ask hasTranslation().
    message.setTranslations(translations);
    if (entry.hasPlural) {
        message.setPlural(true);
        const QString plural = entry.plural.text();
        // Stored only when it differs from the msgid.
        if (plural != message.sourceText())
            extras.insert(QLatin1String(PluralSourceExtraKey), plural);
    }

    bool fuzzy = false;
    if (!annotatedFlags) {
        QStringList flags;
        for (const QByteArrayView line : entry.flagLines) {
            for (const QByteArray &flag : line.toByteArray().split(',')) {
                const QByteArray trimmed = flag.trimmed();
                if (!trimmed.isEmpty())
                    flags.append(QString::fromUtf8(trimmed));
            }
        }
        // "fuzzy" turns into the unfinished state only where there is a translation to doubt:
        // "fuzzy, c-format" then leaves "c-format" as the flags. For obsolete or untranslated
        // entries the word stays among the flags, as their state cannot express it.
        if (!entry.obsolete && message.hasTranslation() && flags.contains(QLatin1String("fuzzy"))) {
            fuzzy = true;
            flags.removeAll(QLatin1String("fuzzy"));
        }
        flagsText = flags.join(QLatin1String(", "));
    }
    if (!flagsText.isEmpty())
        extras.insert(QLatin1String(PoFlagsExtraKey), flagsText);

    // Obsolete outranks everything. After it, a "finished" annotation wins even over fuzzy or a
    // missing translation.
    if (entry.obsolete)
        message.setType(MessageState::Obsolete);
    else if ((message.hasTranslation() && !fuzzy && !annotatedUnfinished) || finishedEmpty)
        message.setType(MessageState::Finished);
    else
        message.setType(MessageState::Unfinished);

    if (entry.hasPrevious) {
        message.setOldSourceText(entry.previousSource.text());
        const QString previousContext = entry.previousContext.text();
        // Compares with the msgctxt that the current context and old comment would give, so both
        // must be set by now. Only a deviation is stored, which includes an entry with no previous
        // msgctxt though one was to be expected.
        if (previousContext != poMessageContext(message.context(), message.oldComment()))
            extras.insert(QLatin1String(PoPreviousContextExtraKey), previousContext);
        if (entry.hasPreviousPlural)
            extras.insert(QLatin1String(PoPreviousPluralExtraKey), entry.previousPlural.text());
    }
    // Stored last, after every step that may add a key.
    message.setExtras(extras);
    m_messages.append(message);
}

} // namespace

bool readPoFile(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    // The default for files without references; read() replaces it when it succeeds and has met a
    // location.
    catalog.setLocationStyle(LocationStyle::Omitted);
    PoFileReader reader(catalog, options);
    const bool ok = reader.read(device.readAll());
    // Runs before the result is returned, so after a failure the catalogue still receives the
    // entries completed before the faulty one.
    reader.handOver();
    return ok;
}
