// SPDX-License-Identifier: Apache-2.0
// MessageCatalog::load, MessageCatalog::save and saveCatalogFile: open the
// file or standard stream, pick the handler from the registry and call it.
//
// A load reads the whole input first, every read checked and the size
// bounded (fileio/bounded_read.h), and hands the loader the bytes in memory; a read
// that fails part way is a failed load, never a shorter file.
//
// A save lets the saver write into memory and then gives the bytes to the
// guarded save (fileio/guarded_save.h), which replaces a named file only as a
// whole, leaves a file alone that already holds those bytes, and writes
// devices in place. Standard output gets the bytes with every write checked.
#include "catalog/catalog_file_save.h"
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"
#include "fileio/bounded_read.h"
#include "fileio/descriptor.h"
#include "fileio/input_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isStandardStream(const QString &fileName)
{
    return fileName.isEmpty() || fileName == QLatin1String("-");
}

// QFile accepts a closed descriptor and fails only later, without a useful
// text, so the standard streams are checked first.
bool openStandardStream(QFile &file, int descriptor, QIODevice::OpenMode mode, QString *error)
{
    if (fcntl(descriptor, F_GETFL) == -1) {
        *error = qt_error_string(errno);
        return false;
    }
    if (!file.open(descriptor, mode, QFileDevice::DontCloseHandle)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool MessageCatalog::load(const QString &fileName, CatalogIoOptions &options, const QString &format)
{
    options.inputFileName = fileName;
    // A named file is read through its bare descriptor: a QFile around it
    // would ask the system twice more about a file already checked, for
    // each of thousands of sources.
    QFile standardInput;
    Descriptor named;
    int descriptor = STDIN_FILENO;
    if (isStandardStream(fileName)) {
        QString error;
        if (!openStandardStream(standardInput, STDIN_FILENO, QIODevice::ReadOnly, &error)) {
            options.addDiagnostic(QStringLiteral("Cannot open stdin!? (%1)").arg(error));
            return false;
        }
    } else {
        // Never blocks: a FIFO in the place of the file is refused.
        QString error;
        named = Descriptor(openInputFile(fileName, &error));
        if (!named.isOpen()) {
            options.addDiagnostic(QStringLiteral("Cannot open %1: %2").arg(fileName, error));
            return false;
        }
        descriptor = named.get();
    }
    const QString resolved = formatForFileName(fileName, format);
    const FormatHandler *handler = findFormatHandler(resolved);
    if (!handler) {
        options.addDiagnostic(
            QStringLiteral("Unknown format %1 for file %2").arg(format, fileName));
        return false;
    }
    if (!handler->loader) {
        options.addDiagnostic(QStringLiteral("No loader for format %1 found").arg(resolved));
        return false;
    }
    QByteArray bytes;
    QString error;
    if (!readToEnd(descriptor, &bytes, &error)) {
        options.addDiagnostic(
            QStringLiteral("Cannot read %1: %2")
                .arg(isStandardStream(fileName) ? QStringLiteral("stdin") : fileName, error));
        return false;
    }
    standardInput.close();
    named.reset();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return handler->loader(*this, buffer, options);
}

bool MessageCatalog::save(
    const QString &fileName, CatalogIoOptions &options, const QString &format) const
{
    return saveCatalogFile(*this, fileName, options, format, SaveRequest(), nullptr);
}

bool saveCatalogFile(const MessageCatalog &catalog, const QString &fileName,
    CatalogIoOptions &options, const QString &format, const SaveRequest &request,
    SaveOutcome *outcome)
{
    if (outcome)
        *outcome = SaveOutcome::Failed;
    PreparedSave prepared;
    bool complete = true;
    if (!prepareCatalogFile(catalog, fileName, options, format, request, &prepared, &complete))
        return false;
    return commitCatalogFile(prepared, options, outcome) && complete;
}

bool prepareCatalogFile(const MessageCatalog &catalog, const QString &fileName,
    CatalogIoOptions &options, const QString &format, const SaveRequest &request,
    PreparedSave *prepared, bool *complete)
{
    prepared->discard();
    // The format is checked before anything is opened, so a format error
    // leaves an existing file untouched.
    const QString resolved = formatForFileName(fileName, format);
    const FormatHandler *handler = findFormatHandler(resolved);
    if (!handler) {
        options.addDiagnostic(
            QStringLiteral("Unknown format %1 for file %2").arg(format, fileName));
        return false;
    }
    if (!handler->saver) {
        options.addDiagnostic(QStringLiteral("Cannot save %1 files").arg(resolved));
        return false;
    }
    return prepareCatalogFile(
        catalog, fileName, options, handler->saver, request, prepared, complete);
}

bool prepareCatalogFile(const MessageCatalog &catalog, const QString &fileName,
    CatalogIoOptions &options, CatalogSaver saver, const SaveRequest &request,
    PreparedSave *prepared, bool *complete)
{
    prepared->discard();
    const bool toStdout = isStandardStream(fileName);
    options.outputDir = QDir(toStdout ? QDir::currentPath() : QFileInfo(fileName).absolutePath());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A saver that returns false after writing its whole output (the TS
    // writer when it had to cut plural forms) still has its output saved; one
    // that refused before writing anything (the TS writer when a text cannot
    // be held) saves nothing, and an earlier file stays.
    *complete = saver(catalog, buffer, options);
    buffer.close();
    if (!*complete && bytes.isEmpty())
        return false;

    if (toStdout) {
        QFile file;
        QString error;
        if (!openStandardStream(file, STDOUT_FILENO, QIODevice::WriteOnly, &error)) {
            options.addDiagnostic(QStringLiteral("Cannot open stdout!? (%1)").arg(error));
            return false;
        }
        prepared->prepareStandardOutput(bytes);
        return true;
    }
    QString diagnostic;
    if (!prepared->prepare(fileName, bytes, request, &diagnostic)) {
        options.addDiagnostic(diagnostic);
        return false;
    }
    return true;
}

bool commitCatalogFile(PreparedSave &prepared, CatalogIoOptions &options, SaveOutcome *outcome)
{
    QString diagnostic;
    const SaveOutcome result = prepared.commit(&diagnostic);
    if (outcome)
        *outcome = result;
    if (result == SaveOutcome::Failed) {
        if (!diagnostic.isEmpty())
            options.addDiagnostic(diagnostic);
        return false;
    }
    return true;
}
