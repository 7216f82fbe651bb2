// SPDX-License-Identifier: Apache-2.0
// Running the tokenizer reference and sorting the differences.
#include "formats/php/tests/tokenizer_reference.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/php/php_extractor.h"
#include "tests/support/stderr_capture.h"

#include <QFile>
#include <QHash>
#include <QProcess>

#include <algorithm>

namespace {

// Brings both sides to lists of CallRecord and compares them. The reference side comes from a PHP
// process that reads file names and writes tab-separated records, the loader side from a catalog
// filled for each file. compareCalls matches the two by CallRecord::key and sorts what is left
// over into kinds, using the comment lines and files that the reference noted beside its calls.
// The readable form with escapes serves output only and takes no part in matching.
QString escaped(const QByteArray &text)
{
    QByteArray result;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they are copied, which keeps UTF-8 sequences whole.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == '\\' || byte == '|')
            result += '\\' + QByteArray(1, c);
        else if (byte == '\n')
            result += "\\n";
        else if (byte < 0x20 || byte == 0x7f)
            result += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            result += c;
    }
    return QString::fromUtf8(result);
}

QString locationKey(const QString &fileName, int line)
{
    return fileName + QLatin1Char(':') + QString::number(line);
}

} // namespace

// Hex keeps a '|' inside a text from looking like a separator, and keeps apart bytes that
// describe() shows alike: an invalid 0xE9 and a real U+FFFD print the same but differ here. The
// flags are left out, so a flagged call still matches when the loader found the same text.
QString CallRecord::key() const
{
    return locationKey(fileName, line) + QLatin1Char('|') + QString::fromLatin1(context.toHex())
        + QLatin1Char('|') + QString::fromLatin1(sourceText.toHex()) + QLatin1Char('|')
        + QString::fromLatin1(comment.toHex()) + (plural ? QStringLiteral("|plural") : QString());
}

QString CallRecord::describe() const
{
    return locationKey(fileName, line) + QLatin1Char('|') + escaped(context) + QLatin1Char('|')
        + escaped(sourceText) + QLatin1Char('|') + escaped(comment)
        + (plural ? QStringLiteral(" plural") : QString());
}

// On failure returns false with *error set; *listing may then already hold some of the records.
bool listReferenceCalls(const QStringList &fileNames, ReferenceListing *listing, QString *error)
{
    const QString program = qEnvironmentVariable("PHP", QStringLiteral("php"));
    QProcess php;
    // short_open_tag lets a bare "<?" open PHP code. error_reporting=0 keeps PHP's messages out of
    // the output, where the parser below would reject them as unexpected lines.
    php.start(program,
        { QStringLiteral("-d"), QStringLiteral("short_open_tag=1"), QStringLiteral("-d"),
            QStringLiteral("error_reporting=0"), QStringLiteral(PHRASE_TOKENIZER_CALLS_SCRIPT) });
    if (!php.waitForStarted()) {
        *error = QStringLiteral("cannot run %1: %2").arg(program, php.errorString());
        return false;
    }
    php.write(fileNames.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closing the channel gives the script its end of input. The wait has no time limit, as a
    // large tree may take longer than the default 30 seconds.
    php.closeWriteChannel();
    php.waitForFinished(-1);
    const QByteArray output = php.readAllStandardOutput();
    if (php.exitStatus() != QProcess::NormalExit || php.exitCode() != 0) {
        *error = QStringLiteral("the tokenizer reference failed: %1")
                     .arg(QString::fromLocal8Bit(php.readAllStandardError()));
        return false;
    }
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // value() yields an empty array for a missing field, so a short line gets as far as the
        // error branch instead of indexing past the end.
        const QString fileName
            = fields.value(1).isEmpty() ? QString() : QString::fromUtf8(fields[1]);
        const int lineNumber = fields.value(2).toInt();
        if (fields[0] == "H" && fields.size() == 3) {
            listing->hashCommentLines.insert(locationKey(fileName, lineNumber));
        } else if (fields[0] == "Q" && fields.size() == 3) {
            listing->closeTagCommentFiles.insert(fileName);
        } else if (fields[0] == "C" && fields.size() == 8) {
            CallRecord call;
            call.fileName = fileName;
            call.line = lineNumber;
            // The texts travel as hex because they may themselves contain tabs and newlines, which
            // separate fields and records here.
            call.context = QByteArray::fromHex(fields[3]);
            call.sourceText = QByteArray::fromHex(fields[4]);
            call.comment = QByteArray::fromHex(fields[5]);
            call.flags = QString::fromLatin1(fields[6]);
            call.plural = fields[7] == "1";
            listing->calls.append(call);
        } else {
            *error = QStringLiteral("unexpected line from the tokenizer reference: %1")
                         .arg(QString::fromUtf8(line));
            return false;
        }
    }
    // The loader merges the calls of one message in a file, and one plural
    // call makes the message plural; so do the same here.
    QSet<QString> pluralMessages;
    auto messageKey = [](const CallRecord &call) {
        return call.fileName + QLatin1Char('|') + QString::fromLatin1(call.context.toHex())
            + QLatin1Char('|') + QString::fromLatin1(call.sourceText.toHex()) + QLatin1Char('|')
            + QString::fromLatin1(call.comment.toHex());
    };
    for (const CallRecord &call : std::as_const(listing->calls)) {
        if (call.plural)
            pluralMessages.insert(messageKey(call));
    }
    for (CallRecord &call : listing->calls)
        call.plural = pluralMessages.contains(messageKey(call));
    return true;
}

// Gives one record per location, so a message merged from three calls yields three. A file that
// cannot be opened gives an empty list and leaves *warnings as it was.
QList<CallRecord> extractedCalls(const QString &fileName, QByteArray *warnings)
{
    QList<CallRecord> calls;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    MessageCatalog catalog;
    CatalogIoOptions options;
    options.inputFileName = fileName;
    StderrCapture capture;
    loadPhpFile(catalog, file, options);
    *warnings = capture.finish();
    for (const CatalogMessage &message : catalog.messages()) {
        for (const SourceLocation &location : message.allLocations()) {
            CallRecord call;
            call.fileName = location.fileName;
            call.line = location.lineNumber;
            call.context = message.context().toUtf8();
            call.sourceText = message.sourceText().toUtf8();
            call.comment = message.comment().toUtf8();
            call.plural = message.isPlural();
            calls.append(call);
        }
    }
    return calls;
}

// Compares sets of keys, not counts: two equal calls on one line match a single one on the other
// side, and a repeated difference is reported once.
QList<Difference> compareCalls(
    const ReferenceListing &reference, const QList<CallRecord> &extracted)
{
    QSet<QString> extractedKeys;
    for (const CallRecord &call : extracted)
        extractedKeys.insert(call.key());
    QSet<QString> referenceKeys;
    QSet<QString> flaggedLines; // lines of flagged reference calls
    for (const CallRecord &call : reference.calls) {
        referenceKeys.insert(call.key());
        if (!call.flags.isEmpty())
            flaggedLines.insert(locationKey(call.fileName, call.line));
    }

    QList<Difference> differences;
    QSet<QString> reported;
    for (const CallRecord &call : reference.calls) {
        if (extractedKeys.contains(call.key()) || reported.contains(call.key()))
            continue;
        reported.insert(call.key());
        // A flag belongs to this very call, so it goes before the close tag, which is known only
        // for the file as a whole.
        DifferenceKind kind = DifferenceKind::Missed;
        if (!call.flags.isEmpty())
            kind = DifferenceKind::FlaggedByReference;
        else if (reference.closeTagCommentFiles.contains(call.fileName))
            kind = DifferenceKind::CloseTagInComment;
        differences.append({ kind, call });
    }
    for (const CallRecord &call : extracted) {
        if (referenceKeys.contains(call.key()) || reported.contains(call.key()))
            continue;
        reported.insert(call.key());
        const QString line = locationKey(call.fileName, call.line);
        DifferenceKind kind = DifferenceKind::Extra;
        if (reference.hashCommentLines.contains(line))
            kind = DifferenceKind::OnHashCommentLine;
        else if (flaggedLines.contains(line))
            kind = DifferenceKind::TextDiffersByFlag;
        else if (reference.closeTagCommentFiles.contains(call.fileName))
            kind = DifferenceKind::CloseTagInCommentExtra;
        differences.append({ kind, call });
    }
    std::sort(differences.begin(), differences.end(), [](const Difference &a, const Difference &b) {
        if (a.call.fileName != b.call.fileName)
            return a.call.fileName < b.call.fileName;
        if (a.call.line != b.call.line)
            return a.call.line < b.call.line;
        return a.call.key() < b.call.key();
    });
    return differences;
}

// The results are string literals, so callers may keep the pointer. The tests compare these names
// word for word.
const char *differenceKindName(DifferenceKind kind)
{
    switch (kind) {
    case DifferenceKind::FlaggedByReference:
        return "php-only (flagged)";
    case DifferenceKind::CloseTagInComment:
        return "php-only (close tag in comment)";
    case DifferenceKind::Missed:
        return "php-only (missed)";
    case DifferenceKind::OnHashCommentLine:
        return "loader-only ('#' comment line)";
    case DifferenceKind::TextDiffersByFlag:
        return "loader-only (text of a flagged call)";
    case DifferenceKind::CloseTagInCommentExtra:
        return "loader-only (close tag in comment)";
    case DifferenceKind::Extra:
        return "loader-only (extra)";
    }
    return "?";
}
