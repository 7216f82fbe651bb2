// SPDX-License-Identifier: Apache-2.0
// TS writer. Every text that must be plain is checked first, in catalogue
// order, in ranges of messages on up to TsSettings::jobs threads; the
// location file names are written once each on the way. The document is
// then written in pieces of consecutive messages (ts_piece_writer.h) on the
// same threads and joined in order into one byte buffer that goes to the
// device whenever it holds about a megabyte, so the device sees few large
// writes and the bytes are those of one thread.
#include "formats/ts/ts_writer.h"

#include "catalog/catalog_io_options.h"
#include "catalog/context_groups.h"
#include "catalog/message_catalog.h"
#include "fileio/write_all.h"
#include "formats/ts/ts_piece_writer.h"
#include "formats/ts/ts_settings.h"
#include "formats/ts/ts_text_escaping.h"
#include "parallel/parallel_work.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <vector>

namespace {

constexpr qsizetype FlushThreshold = 1 << 20;
// Messages per piece and per range of the checks: enough pieces to keep
// every core busy, and each large next to its bookkeeping. Fixed, so that
// where the device gets bytes does not depend on the number of threads.
constexpr size_t PieceMessages = 256;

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

// The text of the failure when text holds what XML cannot hold as plain
// text; empty when it holds nothing of that kind.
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

// Gives every location file name of the written messages its index in the
// shape, in the order first met (nameless for now); returns the names.
std::vector<QString> collectFileNames(TsDocumentShape &shape)
{
    std::vector<QString> fileNames;
    if (shape.catalog.locationStyle() == LocationStyle::Omitted)
        return fileNames;
    QString last;
    const auto add = [&](const QString &fileName) {
        if (isSameText(fileName, last))
            return;
        last = fileName;
        if (shape.nameIndexes.contains(fileName))
            return;
        shape.nameIndexes.insert(fileName, qsizetype(fileNames.size()));
        fileNames.push_back(fileName);
    };
    for (const CatalogMessage &message : shape.catalog.messages()) {
        if (message.fileName().isEmpty() || !isWrittenToTranslationSources(message))
            continue;
        add(message.fileName());
        for (const SourceLocation &location : message.extraLocations())
            add(location.fileName);
    }
    return fileNames;
}

// Writes the names relative to the output directory, on up to jobs
// threads; failures[i] is the failure of the name at index i, if any. The
// relative form's slots go by written name.
std::vector<QString> writeFileNames(
    TsDocumentShape &shape, const std::vector<QString> &fileNames, const QDir &outputDir, int jobs)
{
    constexpr qsizetype NamesPerRange = 64;
    const qsizetype count = qsizetype(fileNames.size());
    shape.writtenNames.resize(fileNames.size());
    std::vector<QString> failures(fileNames.size());
    runEach((count + NamesPerRange - 1) / NamesPerRange, jobs, [&](qsizetype range) {
        // A QDir of its own: a shared one caches what it resolves.
        const QDir directory(outputDir.path());
        const qsizetype end = qMin(count, (range + 1) * NamesPerRange);
        for (qsizetype i = range * NamesPerRange; i < end; ++i) {
            QString name = directory.relativeFilePath(fileNames[size_t(i)]);
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            WrittenName &written = shape.writtenNames[size_t(i)];
            failures[size_t(i)] = plainTextFailure("file name", name);
            written.namedTag = "        <location filename=\"";
            appendEscapedAttributeUtf8(written.namedTag, name);
            written.namedTag += '"';
            written.name = name;
        }
    });
    QHash<QString, size_t> slots;
    for (WrittenName &written : shape.writtenNames) {
        auto slot = slots.constFind(written.name);
        if (slot == slots.cend())
            slot = slots.insert(written.name, size_t(slots.size()));
        written.lastLineSlot = *slot;
    }
    shape.lastLineSlotCount = size_t(slots.size());
    return failures;
}

// The checks of one range of messages, on one thread: the first failure
// ends them, with its text.
class TextChecks {
public:
    TextChecks(const TsDocumentShape &shape, const std::vector<QString> &nameFailures)
        : m_shape(shape)
        , m_nameFailures(nameFailures)
        , m_omittedExtraKeys(shape.settings.omittedExtraKeys)
        , m_fileNames(shape)
    {
    }
    // The languages and the catalogue's extras.
    bool checkHead();
    bool checkMessage(const CatalogMessage &message);

    QString failure;

private:
    bool checkPlainText(const char *what, const QString &text)
    {
        failure = plainTextFailure(what, text);
        return failure.isEmpty();
    }
    bool checkExtraKeys(const ExtraMap &extras);
    bool checkFileName(const QString &fileName)
    {
        failure = m_nameFailures[size_t(m_fileNames.indexOf(fileName))];
        return failure.isEmpty();
    }

    const TsDocumentShape &m_shape;
    const std::vector<QString> &m_nameFailures;
    OmittedExtraKeys m_omittedExtraKeys;
    FileNameFinder m_fileNames;
};

// An extra key becomes part of an element name; the XML reader decides
// what it reads back as that name.
bool TextChecks::checkExtraKeys(const ExtraMap &extras)
{
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        if (m_omittedExtraKeys.contains(it.key()))
            continue;
        const QString name = QLatin1String("extra-") + it.key();
        QXmlStreamReader reader(QLatin1Char('<') + name + QLatin1String("/>"));
        reader.readNext();
        reader.readNext();
        if (!reader.hasError() && reader.isStartElement() && reader.name() == name)
            continue;
        failure
            = QStringLiteral("Cannot write TS file: extra key \"%1\" is not a valid element name")
                  .arg(visibleText(it.key()));
        return false;
    }
    return true;
}

bool TextChecks::checkHead()
{
    const MessageCatalog &catalog = m_shape.catalog;
    if (!checkPlainText("target language", catalog.targetLanguage()))
        return false;
    return !m_shape.isVersion20
        || (checkPlainText("source language", catalog.sourceLanguage())
            && checkExtraKeys(catalog.extras()));
}

bool TextChecks::checkMessage(const CatalogMessage &message)
{
    if (!isWrittenToTranslationSources(message))
        return true;
    if (!checkPlainText("message id", message.id()))
        return false;
    if (m_shape.isVersion20 && !checkExtraKeys(message.extras()))
        return false;
    if (m_shape.catalog.locationStyle() == LocationStyle::Omitted || message.fileName().isEmpty())
        return true;
    if (!checkFileName(message.fileName()))
        return false;
    for (const SourceLocation &location : message.extraLocations()) {
        if (!checkFileName(location.fileName))
            return false;
    }
    return true;
}

// Checks the whole catalogue and writes every location file name into the
// shape. The messages are checked in ranges, each up to its first failure;
// the first failing range has the failure that one pass in catalogue order
// would meet first.
bool checkTexts(TsDocumentShape &shape, CatalogIoOptions &options, int jobs)
{
    const std::vector<QString> nameFailures
        = writeFileNames(shape, collectFileNames(shape), options.outputDir, jobs);
    TextChecks head(shape, nameFailures);
    if (!head.checkHead()) {
        options.addDiagnostic(head.failure);
        return false;
    }
    const QList<CatalogMessage> &messages = shape.catalog.messages();
    const qsizetype rangeCount
        = (messages.size() + qsizetype(PieceMessages) - 1) / qsizetype(PieceMessages);
    std::vector<QString> failures(static_cast<size_t>(rangeCount));
    runEach(rangeCount, jobs, [&](qsizetype range) {
        TextChecks check(shape, nameFailures);
        const qsizetype end = qMin(messages.size(), (range + 1) * qsizetype(PieceMessages));
        for (qsizetype i = range * qsizetype(PieceMessages); i < end; ++i) {
            if (!check.checkMessage(messages.at(i))) {
                failures[size_t(range)] = check.failure;
                return;
            }
        }
    });
    for (const QString &failure : failures) {
        if (!failure.isEmpty()) {
            options.addDiagnostic(failure);
            return false;
        }
    }
    return true;
}

// Cuts the written messages, in document order, into pieces.
std::vector<TsPieceRange> pieceRanges(const std::vector<ContextGroup> &groups)
{
    std::vector<TsPieceRange> ranges;
    TsPieceRange current;
    for (size_t group = 0; group < groups.size(); ++group) {
        const size_t size = groups[group].messages.size();
        for (size_t message = 0; message < size;) {
            if (current.count == 0) {
                current.firstGroup = group;
                current.firstMessage = message;
            }
            const size_t taken = qMin(size - message, PieceMessages - current.count);
            current.count += taken;
            message += taken;
            if (current.count == PieceMessages) {
                ranges.push_back(current);
                current = TsPieceRange();
            }
        }
    }
    if (current.count != 0)
        ranges.push_back(current);
    return ranges;
}

// Joins the pieces in order: writes the pending locations with the state
// the pieces before left, and gives the bytes to the device.
class DocumentJoin {
public:
    DocumentJoin(const TsDocumentShape &shape, QIODevice &device, CatalogIoOptions &options)
        : m_device(device)
        , m_options(options)
        , m_lastLines(shape.lastLineSlotCount, 0)
    {
        m_buffer.reserve(FlushThreshold + FlushThreshold / 4);
    }
    QByteArray &buffer() { return m_buffer; }
    void add(const TsPiece &piece);
    // The end of the document; false when forms were cut or the device failed.
    bool finish();

private:
    void flush();

    QIODevice &m_device;
    CatalogIoOptions &m_options;
    std::vector<int> m_lastLines;
    QString m_currentFile;
    QByteArray m_buffer;
    bool m_formsKept = true;
    bool m_writeFailed = false;
};

void DocumentJoin::add(const TsPiece &piece)
{
    m_options.diagnostics += piece.diagnostics;
    m_formsKept = m_formsKept && piece.formsKept;
    const char *bytes = piece.bytes.constData();
    qsizetype done = 0;
    for (const PendingLocation &location : piece.pending) {
        m_buffer.append(bytes + done, location.offset - done);
        done = location.offset;
        appendPendingLocation(
            m_buffer, location, m_currentFile, m_lastLines[location.written->lastLineSlot]);
    }
    m_buffer.append(bytes + done, piece.bytes.size() - done);
    for (const auto &[slot, line] : piece.lastLines)
        m_lastLines[slot] = line;
    if (piece.currentFileSet)
        m_currentFile = piece.currentFile;
    if (m_buffer.size() >= FlushThreshold)
        flush();
}

bool DocumentJoin::finish()
{
    m_buffer += "</TS>\n";
    flush();
    return m_formsKept && !m_writeFailed;
}

void DocumentJoin::flush()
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
    TsDocumentShape shape(catalog, options.formatSettings<TsSettings>(), version);
    // The legacy codecs are not known to be safe on several threads at once.
    const int jobs = shape.legacyCodec ? 1 : resolvedJobCount(shape.settings.writeJobs);
    // Nothing is written unless all of it can be.
    if (!checkTexts(shape, options, jobs))
        return false;

    const std::vector<ContextGroup> groups = contextGroups(catalog, shape.settings.sortByContext);
    const std::vector<TsPieceRange> ranges = pieceRanges(groups);
    DocumentJoin join(shape, device, options);
    writeTsHead(shape, join.buffer());
    std::vector<TsPiece> pieces(ranges.size());
    runInOrder(
        qsizetype(ranges.size()), jobs, 4 * qsizetype(jobs),
        [&](qsizetype i) { pieces[size_t(i)] = writeTsPiece(shape, groups, ranges[size_t(i)]); },
        [&](qsizetype i) {
            join.add(pieces[size_t(i)]);
            pieces[size_t(i)] = TsPiece();
            return true;
        });
    return join.finish();
}
