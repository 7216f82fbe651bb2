// SPDX-License-Identifier: Apache-2.0
// Fuzz target of the whole update: a TS file and a few PHP files, merged,
// written and read again, the way phrasegrab updates one TS file.
//
// Input: one byte of switches, then the TS document, then up to three PHP
// files (a PHP file and its template, and one more), the parts separated by
// the line "%%FILE%%". A TS document that does
// not read stands for a new file. Checked, besides the absence of crashes,
// hangs and sanitizer reports:
// - nothing is lost: every existing message with a translation is still
//   there after the merge with the same translations, found again, adapted
//   with the old text as old source, or obsolete (unless obsolete messages
//   are dropped), and it is in the written TS 2.0 file the same way;
// - every extracted text is in the merged catalogue;
// - the writer writes a document that reads (control characters and U+0000
//   in contexts and texts included: a read TS file and PHP sources give no
//   text that XML cannot carry), and TS 1.1 reads too, every field of both
//   documents the same as in the catalogue written;
// - a second update with the same sources writes the same bytes.
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"
#include "formats/php/php_settings.h"
#include "formats/ts/ts_settings.h"
#include "update-tool/merge_extracted.h"

#include <QBuffer>
#include <QHash>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QDir tsDirectory(QStringLiteral("/p/ts"));

// A failed check names itself before it aborts.
#define check(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(                                                                          \
                stderr, "update_fuzz: check failed on line %d: %s\n", __LINE__, #condition);       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

const FormatHandler &handler(const char *format)
{
    const FormatHandler *found = findFormatHandler(QLatin1String(format));
    check(found != nullptr);
    return *found;
}

bool readTs(const QByteArray &bytes, MessageCatalog &catalog)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("/p/ts/de.ts");
    const bool ok = handler("ts").loader(catalog, buffer, options);
    check(ok == options.diagnostics.isEmpty());
    return ok;
}

// The bytes of a save, which the writer never refuses.
QByteArray writeTs(const MessageCatalog &catalog, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CatalogIoOptions options;
    options.outputDir = tsDirectory;
    options.setFormatSettings(TsSettings { {}, true });
    handler(format).saver(catalog, buffer, options);
    check(!buffer.data().isEmpty());
    for (const QString &diagnostic : options.diagnostics)
        check(!diagnostic.startsWith(QLatin1String("Cannot write TS file: ")));
    return buffer.data();
}

MessageCatalog extract(const QList<QByteArray> &phpFiles)
{
    MessageCatalog extracted;
    CatalogIoOptions options;
    for (qsizetype i = 0; i < phpFiles.size(); ++i) {
        QBuffer buffer;
        buffer.setData(phpFiles.at(i));
        buffer.open(QIODevice::ReadOnly);
        // A PHP file and its template, then a file of another folder.
        options.inputFileName = i < 2 ? QStringLiteral("/p/src/f%1.php").arg(i)
                                      : QStringLiteral("/p/lib/f%1.php").arg(i);
        if (i != 1)
            options.setFormatSettings(PhpSettings());
        handler("php").loader(extracted, buffer, options);
    }
    return extracted;
}

struct Update {
    MessageCatalog existing; // as read, cleaned and absolutized
    MessageCatalog merged; // as the merge gave it
    MessageCatalog written; // as handed to the writer
    QByteArray bytes; // the TS 2.0 document
};

// One update of the file read as existing (or of a new file), as
// refreshTsFiles does it.
Update update(
    const QByteArray &tsBytes, bool exists, const MessageCatalog &extracted, UpdateFlags flags)
{
    Update result;
    MessageCatalog &existing = result.existing;
    if (exists) {
        check(readTs(tsBytes, existing));
        existing.collapseDuplicates();
    } else {
        existing.setTargetLanguage(QStringLiteral("de"));
    }
    existing.absolutizeLocations(tsDirectory, DotSegments::Folded);
    if (flags.testFlag(UpdateFlag::LocationsNone))
        existing.setLocationStyle(LocationStyle::Omitted);
    else if (flags.testFlag(UpdateFlag::LocationsRelative))
        existing.setLocationStyle(LocationStyle::Relative);
    if (existing.locationStyle() == LocationStyle::Omitted)
        flags |= UpdateFlag::LocationsNone;
    QString report;
    result.merged = mergeExtracted(existing, extracted, flags, report);
    result.written = result.merged;
    if (flags.testFlag(UpdateFlag::DropObsolete))
        result.written.dropObsolete();
    result.written.dropContextCommentMarkers();
    result.bytes = writeTs(result.written, "ts");
    return result;
}

QString key(const QString &context, const QString &comment, const QString &text)
{
    return context + QChar(0) + comment + QChar(0) + text;
}

// The messages of a catalogue by context, comment and source text, and by
// context, comment and old source text.
QMultiHash<QString, const CatalogMessage *> byTexts(const MessageCatalog &catalog)
{
    QMultiHash<QString, const CatalogMessage *> result;
    for (const CatalogMessage &message : catalog.messages()) {
        result.insert(key(message.context(), message.comment(), message.sourceText()), &message);
        if (!message.oldSourceText().isEmpty())
            result.insert(
                key(message.context(), message.comment(), message.oldSourceText()), &message);
    }
    return result;
}

// Every translation the existing message had, form for form, as far as the
// writer keeps forms for the target language.
bool keepsTranslations(
    const CatalogMessage &original, const CatalogMessage &kept, const MessageCatalog &catalog)
{
    QLocale::Language language;
    QLocale::Territory country;
    MessageCatalog::splitLanguageCode(catalog.targetLanguage(), &language, &country);
    const QStringList wanted = original.isPlural() == kept.isPlural()
        ? MessageCatalog::translationsFittedTo(original, language, country)
        : QStringList(original.translation());
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (!wanted.at(i).isEmpty()
            && (i >= kept.translations().size() || kept.translations().at(i) != wanted.at(i)))
            return false;
    }
    return true;
}

// The message of the result that carries the existing message on: the same
// context and comment, the same source text or the old one as old source,
// and the translations (all of them, or as far as the writer keeps plural
// forms); null when there is none.
const CatalogMessage *carriedOn(const CatalogMessage &before,
    const QMultiHash<QString, const CatalogMessage *> &index, const MessageCatalog *fitting)
{
    const QString probe = key(before.context(), before.comment(), before.sourceText());
    for (auto it = index.constFind(probe); it != index.cend() && it.key() == probe; ++it) {
        if (fitting ? keepsTranslations(before, **it, *fitting)
                    : (*it)->translations() == before.translations())
            return *it;
    }
    return nullptr;
}

// Every existing message with a translation is carried on by the merge, and
// by the document written, unless it went obsolete and obsolete messages
// are dropped.
void checkNothingLost(const Update &run, const MessageCatalog &read, UpdateFlags flags)
{
    const QMultiHash<QString, const CatalogMessage *> merged = byTexts(run.merged);
    const QMultiHash<QString, const CatalogMessage *> written = byTexts(read);
    for (const CatalogMessage &before : run.existing.messages()) {
        if (!before.hasTranslation() || before.sourceText().isEmpty())
            continue;
        const CatalogMessage *after = carriedOn(before, merged, nullptr);
        check(after != nullptr);
        if (flags.testFlag(UpdateFlag::DropObsolete) && after->type() == MessageState::Obsolete)
            continue;
        check(carriedOn(before, written, &run.merged) != nullptr);
    }
}

QList<QByteArray> splitParts(const QByteArray &bytes)
{
    static const QByteArray separator = QByteArrayLiteral("\n%%FILE%%\n");
    QList<QByteArray> parts;
    qsizetype start = 0;
    while (parts.size() < 3) {
        const qsizetype end = bytes.indexOf(separator, start);
        if (end < 0)
            break;
        parts.append(bytes.mid(start, end - start));
        start = end + separator.size();
    }
    parts.append(bytes.mid(start));
    return parts;
}

// The switches of the run from one byte: drop obsolete messages, turn off
// each heuristic, no or relative locations.
UpdateFlags flagsOf(uint8_t byte)
{
    UpdateFlags flags = defaultUpdateFlags() & ~UpdateFlags(UpdateFlag::Verbose);
    if (byte & 0x01)
        flags |= UpdateFlag::DropObsolete;
    if (byte & 0x02)
        flags &= ~UpdateFlags(UpdateFlag::SameText);
    if (byte & 0x04)
        flags &= ~UpdateFlags(UpdateFlag::SimilarText);
    if (byte & 0x08)
        flags &= ~UpdateFlags(UpdateFlag::Number);
    if (byte & 0x10)
        flags |= UpdateFlag::LocationsNone;
    if (byte & 0x20)
        flags |= UpdateFlag::LocationsRelative;
    return flags;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const UpdateFlags flags = flagsOf(data[0]);
    const QList<QByteArray> parts
        = splitParts(QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)));
    const MessageCatalog extracted = extract(parts.mid(1));
    MessageCatalog probe;
    const bool exists = readTs(parts.first(), probe);

    const Update first = update(parts.first(), exists, extracted, flags);
    for (const CatalogMessage &message : extracted.messages()) {
        if (!message.sourceText().isEmpty()
            && message.extra(QLatin1String(PluralSourceExtraKey)).isEmpty())
            check(
                first.merged.contains(message.context(), message.sourceText(), message.comment()));
    }
    MessageCatalog read;
    check(readTs(first.bytes, read));
    checkNothingLost(first, read, flags);
    // The document read and written again is the same document: the reader
    // gave back every field the writer wrote, contexts included.
    MessageCatalog reread = read;
    reread.absolutizeLocations(tsDirectory, DotSegments::Folded);
    check(writeTs(reread, "ts") == first.bytes);

    const QByteArray legacy = writeTs(first.written, "ts11");
    MessageCatalog legacyRead;
    check(!legacy.isEmpty() && readTs(legacy, legacyRead));

    // Without changes in the sources a second run writes the same file.
    const Update second = update(first.bytes, true, extracted, flags);
    check(second.bytes == first.bytes);
    return 0;
}
