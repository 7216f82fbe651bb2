// SPDX-License-Identifier: Apache-2.0
// PO writer. The file is built in memory as UTF-8 and handed to the device
// in one write, so a text that cannot be written leaves the device untouched.
#include "formats/po/po_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/context_groups.h"
#include "catalog/message_catalog.h"
#include "catalog/written_file_name.h"
#include "formats/po/po_mapping.h"
#include "formats/po/po_settings.h"
#include "formats/po/po_text.h"

#include <QIODevice>

namespace {

// A text that "# " or "#." lines carry: no control character but the line
// feed, and for translator comments no line that reads as an annotation.
bool fitsCommentLines(const QString &text, bool translatorComment)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x20 && character != QLatin1Char('\n'))
            return false;
        if (character.unicode() == 0x7F)
            return false;
    }
    // Extracted comments stand behind "#." and cannot be mistaken for an annotation, which stands
    // behind "# ". An empty text passes both checks, so callers test for it apart.
    if (!translatorComment)
        return true;
    const QLatin1String prefix(PoAnnotationPrefix);
    if (text.startsWith(prefix))
        return false;
    // Together with the startsWith above this covers the start of every line, since a line begins
    // either at the text's start or after a line feed.
    return !text.contains(QLatin1Char('\n') + prefix);
}

// Flags that the "#," line carries as they are.
bool fitsFlagLine(const QString &flags)
{
    if (flags.isEmpty())
        return false;
    // The separator is comma and space, exactly as the line is written. "php-format, no-wrap"
    // passes; "a,b" fails because the comma stays inside an item, and a trailing ", " fails
    // through its empty last item.
    const QStringList items = flags.split(QLatin1String(", "));
    for (const QString &item : items) {
        if (item.isEmpty())
            return false;
        for (const QChar character : item) {
            if (!character.isLetterOrNumber() && character != QLatin1Char('-')
                && character != QLatin1Char('_'))
                return false;
        }
    }
    return true;
}

// A file name that "#:" carries: no white space or control character.
bool fitsReferenceName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar character : name) {
        // The comparison takes the space and the control characters below it; isSpace adds the
        // white space beyond ASCII, such as U+00A0.
        if (character.unicode() <= 0x20 || character.unicode() == 0x7F || character.isSpace())
            return false;
    }
    return true;
}

// Without a line, a name must not end in ":digits", which reads as one.
bool endsLikeALine(const QString &name)
{
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    // A colon at the very end has no digits behind it and does not count: "a.cpp:12" looks like a
    // line, "a.cpp:" and "C:/a.cpp" do not.
    if (colon < 0 || colon == name.size() - 1)
        return false;
    for (qsizetype i = colon + 1; i < name.size(); ++i) {
        if (!name.at(i).isDigit())
            return false;
    }
    return true;
}

// The decimal digits of a line number.
void appendNumber(QByteArray &out, int number)
{
    // A 32-bit int needs at most ten digits and a sign, so the buffer cannot run over. It is
    // filled from its end backwards, since the division yields the last digit first.
    char digits[16];
    char *end = digits + sizeof(digits);
    char *p = end;
    // Widened so that the smallest int can be negated without overflow.
    qint64 value = number;
    const bool negative = value < 0;
    if (negative)
        value = -value;
    // The body runs once even for zero, which gives "0" and not an empty string.
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative)
        *--p = '-';
    out.append(p, end - p);
}

// A location file name as written: relative to the output folder, with
// forward slashes, as text and in UTF-8, and whether "#:"
// lines carry it.
struct WrittenName {
    QString name;
    QByteArray utf8;
    bool fits = false;
};

// Builds one document in m_out. write() only appends and nothing resets the buffer or the flags,
// so an instance serves for one call of write(), after which bytes() and formsKept() hold the
// result. The catalogue and the options are held by reference and must outlive the writer.
class PoDocumentWriter {
public:
    PoDocumentWriter(const MessageCatalog &catalog, CatalogIoOptions &options, PoFileKind kind)
        : m_catalog(catalog)
        , m_options(options)
        , m_template(kind == PoFileKind::Template)
        , m_naming(options.outputDir.path())
    {
    }
    // False when a text holds a lone surrogate.
    bool write();
    const QByteArray &bytes() const { return m_out; }
    bool formsKept() const { return m_formsKept; }

private:
    void writeHeader(bool anyLocation);
    void writeMessage(const CatalogMessage &message);
    void writeCommentLines(const char *marker, const QString &text);
    void writeAnnotation(const char *name, const QString &text);
    void writeLocations(const CatalogMessage &message);
    void writeString(const char *prefix, const char *keyword, const QString &text);
    void writeQuoted(const QString &text);
    // The annotation line of an extra the file has no other place for.
    void writeExtraAnnotation(const QString &key, const QString &value);
    // The reference points into m_writtenNames, and a later call that inserts another name may
    // move the entries, so it must not be kept across calls.
    const WrittenName &writtenFileName(const QString &fileName);

    const MessageCatalog &m_catalog;
    CatalogIoOptions &m_options;
    const bool m_template;
    const WrittenFileNaming m_naming;
    QByteArray m_out;
    QHash<QString, WrittenName> m_writtenNames;
    // Goes false at the first text that UTF-8 cannot carry and stays so. Writing goes on
    // regardless, and write() returns the flag at the end, so the steps between need no error
    // paths.
    bool m_textsFit = true;
    // Handed by pointer to fitTranslationsNotingCuts. Unlike m_textsFit it does not stop the
    // document from reaching the device; it only decides what writePoFile returns.
    bool m_formsKept = true;
};

void PoDocumentWriter::writeString(const char *prefix, const char *keyword, const QString &text)
{
    // With &= the call on the right is always made; an && here would skip the writing of all texts
    // after the first failure.
    m_textsFit &= appendPoString(m_out, prefix, keyword, text);
}

void PoDocumentWriter::writeQuoted(const QString &text)
{
    m_textsFit &= appendQuotedText(m_out, text);
}

void PoDocumentWriter::writeExtraAnnotation(const QString &key, const QString &value)
{
    m_out += "# ";
    m_out += PoAnnotationPrefix;
    m_out += "extra ";
    // Key and value are quoted so that a line feed in either is written as \n and the annotation
    // stays on one line.
    writeQuoted(key);
    m_out += ' ';
    writeQuoted(value);
    m_out += '\n';
}

void PoDocumentWriter::writeCommentLines(const char *marker, const QString &text)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        // A length of -1 takes the rest of the text, which is the last line.
        const QStringView line = QStringView(text).mid(start, end < 0 ? -1 : end - start);
        m_out += marker;
        // An empty line gives the bare marker without a trailing space. "a\n" thus becomes "# a"
        // and "#", which keeps the final line feed, and an empty text would give one bare marker,
        // so callers leave empty texts out.
        if (!line.isEmpty()) {
            m_out += ' ';
            m_textsFit &= appendUtf8(m_out, line);
        }
        m_out += '\n';
        if (end < 0)
            break;
        start = end + 1;
    }
}

void PoDocumentWriter::writeAnnotation(const char *name, const QString &text)
{
    m_out += "# ";
    m_out += PoAnnotationPrefix;
    m_out += name;
    m_out += ' ';
    writeQuoted(text);
    m_out += '\n';
}

const WrittenName &PoDocumentWriter::writtenFileName(const QString &fileName)
{
    auto it = m_writtenNames.constFind(fileName);
    // Many messages share a file, so the name is worked out, encoded and checked once and then
    // taken from the hash.
    if (it == m_writtenNames.cend()) {
        WrittenName written;
        written.name = m_naming.nameOf(fileName);
        m_textsFit &= appendUtf8(written.utf8, written.name);
        written.fits = fitsReferenceName(written.name);
        it = m_writtenNames.insert(fileName, written);
    }
    return *it;
}

void PoDocumentWriter::writeHeader(bool anyLocation)
{
    const ExtraMap &extras = m_catalog.extras();
    const QString headerComment = extras.value(QLatin1String(PoHeaderCommentExtraKey));
    // A comment that does not fit is not lost: the loop over the extras below then writes it as an
    // annotation. The flags are handled the same way, so each of these tests must agree with the
    // matching one in the loop.
    const bool commentFits = fitsCommentLines(headerComment, true);
    if (!headerComment.isEmpty() && commentFits)
        writeCommentLines("#", headerComment);
    if (m_catalog.codecName() != "ISO-8859-1")
        writeAnnotation("codec", QString::fromLatin1(m_catalog.codecName()));
    if (anyLocation && m_catalog.locationStyle() == LocationStyle::Relative) {
        m_out += "# ";
        m_out += PoAnnotationPrefix;
        m_out += "locations relative\n";
    }
    const QString headerFlags = extras.value(QLatin1String(PoHeaderFlagsExtraKey));
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        // The header fields are left out here since they go into the msgstr of the header entry
        // below.
        if (it.key() == QLatin1String(PoHeaderExtraKey)
            || (it.key() == QLatin1String(PoHeaderCommentExtraKey) && commentFits)
            || (it.key() == QLatin1String(PoHeaderFlagsExtraKey) && fitsFlagLine(headerFlags)))
            continue;
        writeExtraAnnotation(it.key(), it.value());
    }
    if (fitsFlagLine(headerFlags)) {
        m_out += "#, ";
        m_textsFit &= appendUtf8(m_out, headerFlags);
        m_out += '\n';
    }

    // Fields the mapping writes itself are not taken from the extra twice.
    QString fields;
    const QString otherFields = extras.value(QLatin1String(PoHeaderExtraKey));
    for (const QString &field : otherFields.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // For a field without a colon indexOf gives -1, and left(-1) returns the whole string, so
        // the entire line is then compared as the name.
        if (!isMappedHeaderField(field.left(field.indexOf(QLatin1Char(':'))).trimmed()))
            fields += field + QLatin1Char('\n');
    }
    const QString &target = m_catalog.targetLanguage();
    // A language of "C" is treated like none at all and gets no field, here and for the source
    // language.
    if (!m_template && !target.isEmpty() && target != QLatin1String("C"))
        fields += QLatin1String("Language: ") + target + QLatin1Char('\n');
    fields += QLatin1String("MIME-Version: 1.0\n"
                            "Content-Type: text/plain; charset=UTF-8\n"
                            "Content-Transfer-Encoding: 8bit\n"
                            "Plural-Forms: ");
    // A template has no target language, so it takes the rule for English; its two forms match the
    // two empty msgstr lines that writeMessage gives a plural message of a template.
    fields += poPluralForms(m_template ? QStringLiteral("en") : target);
    fields += QLatin1Char('\n');
    const QString &source = m_catalog.sourceLanguage();
    if (!source.isEmpty() && source != QLatin1String("C"))
        fields += QLatin1String("X-Source-Language: ") + source + QLatin1Char('\n');
    // The empty msgid without a msgctxt is what makes this entry the header, and it has to be the
    // first entry of the file. All comment and flag lines above belong to it and therefore come
    // before it.
    m_out += "msgid \"\"\n";
    writeString("", "msgstr", fields);
}

void PoDocumentWriter::writeLocations(const CatalogMessage &message)
{
    if (m_catalog.locationStyle() == LocationStyle::Omitted || message.fileName().isEmpty())
        return;
    const SourceLocation primary { message.fileName(), message.lineNumber() };
    const SourceLocationList &others = message.extraLocations();
    // Presents the message's own location as index 0 and the extra ones from 1 on, so that the
    // loops below treat them as one list in the order of the catalogue.
    auto locationAt = [&](qsizetype i) -> const SourceLocation & {
        return i == 0 ? primary : others.at(i - 1);
    };
    const qsizetype count = others.size() + 1;
    bool fit = true;
    for (qsizetype i = 0; i < count && fit; ++i) {
        const WrittenName &written = writtenFileName(locationAt(i).fileName);
        fit = written.fits && (locationAt(i).lineNumber != -1 || !endsLikeALine(written.name));
    }
    if (!fit) {
        for (qsizetype i = 0; i < count; ++i) {
            m_out += "# ";
            m_out += PoAnnotationPrefix;
            m_out += "location ";
            writeQuoted(writtenFileName(locationAt(i).fileName).name);
            m_out += ' ';
            // A location without a line is written with its -1 here, where a "#:" reference would
            // leave the number out.
            appendNumber(m_out, locationAt(i).lineNumber);
            m_out += '\n';
        }
        return;
    }
    // As gettext lays references out: a new "#:" line before a reference
    // that would take the line past 79 columns.
    qsizetype column = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const WrittenName &written = writtenFileName(locationAt(i).fileName);
        const int line = locationAt(i).lineNumber;
        QByteArray lineText;
        if (line != -1) {
            lineText += ':';
            appendNumber(lineText, line);
        }
        // Counts UTF-16 units of the name and not its UTF-8 bytes, so a name beyond ASCII is not
        // measured too wide.
        const qsizetype width = written.name.size() + lineText.size();
        // The 1 is the space before the reference. After a first reference of 40 the column is 2 +
        // 1 + 40 = 43; one of 35 then ends at 79 and stays on the line, one of 36 starts a new
        // one. A reference too long for any line is still written whole.
        if (column == 0 || column + 1 + width > 79) {
            if (column != 0)
                m_out += '\n';
            m_out += "#:";
            column = 2;
        }
        m_out += ' ';
        m_out += written.utf8;
        m_out += lineText;
        column += 1 + width;
    }
    m_out += '\n';
}

void PoDocumentWriter::writeMessage(const CatalogMessage &message)
{
    const bool obsolete = message.type() == MessageState::Obsolete;
    // False throughout for a template, which keeps the fuzzy flag and the unfinished state out of
    // it.
    const bool translated = !m_template && message.hasTranslation();
    const ExtraMap &extras = message.extras();
    const QLatin1String pluralKey(PluralSourceExtraKey);
    // The extra becomes msgid_plural only where it says something new. If it equals the source
    // text, msgid_plural would look the same with or without it, so the loop over the extras
    // writes it as an annotation instead, as it does for a message that is not plural.
    const bool pluralExtraWritten = message.isPlural() && extras.contains(pluralKey)
        && extras.value(pluralKey) != message.sourceText();
    const QString otherFlags = extras.value(QLatin1String(PoFlagsExtraKey));
    // A fuzzy among the other flags of a translated message would read
    // back as the state Unfinished.
    const bool flagsFit = fitsFlagLine(otherFlags)
        && !(translated && !obsolete
            && otherFlags.split(QLatin1String(", ")).contains(QLatin1String("fuzzy")));

    const bool unfinishedTranslation
        = translated && !obsolete && message.type() == MessageState::Unfinished;
    const bool firstFormTranslated = !message.translation().isEmpty();

    // The empty line that separates this entry from the one before; since the header is always
    // written first, there always is one.
    m_out += '\n';
    const QString &translatorComment = message.translatorComment();
    const bool translatorCommentFits = fitsCommentLines(translatorComment, true);
    if (!translatorComment.isEmpty() && translatorCommentFits)
        writeCommentLines("#", translatorComment);
    if (!message.id().isEmpty())
        writeAnnotation("id", message.id());
    if (!message.comment().isEmpty())
        writeAnnotation("comment", message.comment());
    if (!message.oldComment().isEmpty())
        writeAnnotation("oldcomment", message.oldComment());
    if (!message.userData().isEmpty())
        writeAnnotation("userdata", message.userData());
    // As in TS 2.0 files: the marks matter only beside a legacy codec.
    if (message.isUtf8() && m_catalog.codecName() != "UTF-8") {
        m_out += "# ";
        m_out += PoAnnotationPrefix;
        m_out += message.isAlsoNonUtf8() ? "utf8 both\n" : "utf8 true\n";
    }
    // An empty msgstr by itself means untranslated, so a message that was finished without a
    // translation has to say so here.
    if (!m_template && message.type() == MessageState::Finished && !message.hasTranslation()) {
        m_out += "# ";
        m_out += PoAnnotationPrefix;
        m_out += "state finished\n";
    }
    // gettext takes an entry whose first form is empty for untranslated and
    // drops its fuzzy flag, so such an entry says its state in an annotation.
    if (unfinishedTranslation && !firstFormTranslated) {
        m_out += "# ";
        m_out += PoAnnotationPrefix;
        m_out += "state unfinished\n";
    }
    // An empty comment counts as fitting, so this never writes an empty annotation.
    if (!translatorCommentFits)
        writeAnnotation("translatorcomment", translatorComment);
    const QString &extraComment = message.extraComment();
    const bool extraCommentFits = fitsCommentLines(extraComment, false);
    if (!extraCommentFits)
        writeAnnotation("extracomment", extraComment);
    if (!otherFlags.isEmpty() && !flagsFit)
        writeAnnotation("flags", otherFlags);
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        // The flags are skipped in any case, as they stand either in the "flags" annotation above
        // or on the "#," line below. The previous context and plural go to the previous-string
        // lines.
        if ((it.key() == pluralKey && pluralExtraWritten)
            || it.key() == QLatin1String(PoFlagsExtraKey)
            || it.key() == QLatin1String(PoPreviousContextExtraKey)
            || it.key() == QLatin1String(PoPreviousPluralExtraKey))
            continue;
        writeExtraAnnotation(it.key(), it.value());
    }
    if (!extraComment.isEmpty() && extraCommentFits)
        writeCommentLines("#.", extraComment);
    writeLocations(message);

    // At most one of this and the "state unfinished" annotation above is written, depending on
    // whether the first form has text.
    const bool fuzzy = unfinishedTranslation && firstFormTranslated;
    if (fuzzy || flagsFit) {
        m_out += "#, ";
        // Both kinds of flag share one line, with fuzzy first: "#, fuzzy, php-format".
        if (fuzzy)
            m_out += flagsFit ? "fuzzy, " : "fuzzy";
        if (flagsFit)
            m_textsFit &= appendUtf8(m_out, otherFlags);
        m_out += '\n';
    }

    const char *const keywordPrefix = obsolete ? "#~ " : "";
    const QLatin1String previousContextKey(PoPreviousContextExtraKey);
    const QLatin1String previousPluralKey(PoPreviousPluralExtraKey);
    // Any one of the four brings the whole block, and its msgid line is written even when the old
    // source text is empty.
    if (!message.oldSourceText().isEmpty() || !message.oldComment().isEmpty()
        || extras.contains(previousContextKey) || extras.contains(previousPluralKey)) {
        const char *const previousPrefix = obsolete ? "#~| " : "#| ";
        // Tests for the key and not for a value: an extra that is present but empty suppresses the
        // msgctxt line, while a missing one lets the context be built from the message's present
        // context and its old comment.
        const QString previousContext = extras.contains(previousContextKey)
            ? extras.value(previousContextKey)
            : poMessageContext(message.context(), message.oldComment());
        if (!previousContext.isEmpty())
            writeString(previousPrefix, "msgctxt", previousContext);
        writeString(previousPrefix, "msgid", message.oldSourceText());
        if (extras.contains(previousPluralKey))
            writeString(previousPrefix, "msgid_plural", extras.value(previousPluralKey));
    }

    // The same mapping as for the previous context, but with the current comment.
    const QString context = poMessageContext(message.context(), message.comment());
    if (!context.isEmpty())
        writeString(keywordPrefix, "msgctxt", context);
    writeString(keywordPrefix, "msgid", message.sourceText());
    if (!message.isPlural()) {
        writeString(keywordPrefix, "msgstr", m_template ? QString() : message.translation());
        return;
    }
    // Without a plural text of its own the message repeats its source text, since the msgstr[n]
    // lines below need a msgid_plural before them.
    writeString(keywordPrefix, "msgid_plural",
        pluralExtraWritten ? extras.value(pluralKey) : message.sourceText());
    // A template gets two empty forms, in line with the plural rule in its header. Otherwise the
    // catalogue supplies the forms, and a cut is noted in m_formsKept.
    const QStringList forms = m_template
        ? QStringList { QString(), QString() }
        : m_catalog.fitTranslationsNotingCuts(message, m_options, &m_formsKept);
    for (qsizetype i = 0; i < forms.size(); ++i) {
        const QByteArray keyword = "msgstr[" + QByteArray::number(i) + ']';
        writeString(keywordPrefix, keyword.constData(), forms.at(i));
    }
}

bool PoDocumentWriter::write()
{
    const std::vector<ContextGroup> groups
        = contextGroups(m_catalog, m_options.formatSettings<PoSettings>().sortByContext);
    // Gathered in a pass of its own because the header, which is written first, depends on whether
    // there are locations.
    bool anyLocation = false;
    qsizetype count = 0;
    for (const ContextGroup &group : groups) {
        count += qsizetype(group.messages.size());
        for (const CatalogMessage *message : group.messages)
            anyLocation = anyLocation || !message->fileName().isEmpty();
    }
    // An estimate that saves reallocations, not a limit: 1000 messages reserve 160256 bytes, and
    // the buffer grows if they need more.
    m_out.reserve(256 + count * 160);
    writeHeader(anyLocation);
    for (const ContextGroup &group : groups) {
        for (const CatalogMessage *message : group.messages) {
            // Obsolete messages are left out of a template.
            if (!m_template || message->type() != MessageState::Obsolete)
                writeMessage(*message);
        }
    }
    return m_textsFit;
}

} // namespace

bool writePoFile(
    const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options, PoFileKind kind)
{
    PoDocumentWriter writer(catalog, options, kind);
    // Checked before the device is used, as the incomplete buffer must not reach it.
    if (!writer.write()) {
        options.addDiagnostic(QStringLiteral("Cannot write PO file: a text holds a lone "
                                             "surrogate, which UTF-8 cannot carry"));
        return false;
    }
    const QByteArray &bytes = writer.bytes();
    // Catches an error, reported as -1, as well as a write that took only part of the bytes.
    if (device.write(bytes) != bytes.size()) {
        options.addDiagnostic(QStringLiteral("Cannot write PO file: %1").arg(device.errorString()));
        return false;
    }
    // False at this point means that translation forms were cut; the file has been handed to the
    // device in full all the same.
    return writer.formsKept();
}
