// MessageCatalog::load and MessageCatalog::save: open the file or standard
// stream, pick the handler from the registry and call it.
//
// Saving never damages an existing file: a named regular file is written to
// a temporary file beside it (QSaveFile) that replaces the target only once
// the saver has returned and the device saw no write error. Only when the
// directory is not writable but the file is does QSaveFile write in place;
// a write error is then still reported, but the file may be cut short.
// Devices and other non-regular files (such as /dev/null) are written in
// place, as a rename would replace the device node itself.
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

bool saveToStdout(
    const MessageCatalog &catalog, const FormatHandler &handler, CatalogIoOptions &options)
{
    QFile file;
    QString error;
    if (!openStandardStream(file, STDOUT_FILENO, QIODevice::WriteOnly, &error)) {
        options.addDiagnostic(QStringLiteral("Cannot open stdout!? (%1)").arg(error));
        return false;
    }
    options.outputDir = QDir(QDir::currentPath());
    const bool saved = handler.saver(catalog, file, options);
    // QFile buffers; a full or closed stream shows only when flushing.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        options.addDiagnostic(QStringLiteral("Cannot write stdout: %1").arg(file.errorString()));
        return false;
    }
    return saved;
}

bool saveInPlace(const MessageCatalog &catalog, const FormatHandler &handler,
    const QString &fileName, CatalogIoOptions &options)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        options.addDiagnostic(
            QStringLiteral("Cannot create %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    options.outputDir = QDir(QFileInfo(fileName).absolutePath());
    const bool saved = handler.saver(catalog, file, options);
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        options.addDiagnostic(
            QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    return saved;
}

bool saveReplacing(const MessageCatalog &catalog, const FormatHandler &handler,
    const QString &fileName, CatalogIoOptions &options)
{
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        options.addDiagnostic(
            QStringLiteral("Cannot create %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    options.outputDir = QDir(QFileInfo(fileName).absolutePath());
    // A saver that returns false after writing its whole output still
    // replaces the file; only a write error keeps the old one, and so does a
    // saver that refused before writing anything (the TS writer when a text
    // cannot be held).
    const bool saved = handler.saver(catalog, file, options);
    if (!saved && file.pos() == 0) {
        file.cancelWriting();
        return false;
    }
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        options.addDiagnostic(
            QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return saved;
}

} // namespace

bool MessageCatalog::load(const QString &fileName, CatalogIoOptions &options, const QString &format)
{
    options.inputFileName = fileName;
    QFile file;
    if (isStandardStream(fileName)) {
        QString error;
        if (!openStandardStream(file, STDIN_FILENO, QIODevice::ReadOnly, &error)) {
            options.addDiagnostic(QStringLiteral("Cannot open stdin!? (%1)").arg(error));
            return false;
        }
    } else {
        file.setFileName(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            options.addDiagnostic(
                QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
            return false;
        }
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
    return handler->loader(*this, file, options);
}

bool MessageCatalog::save(
    const QString &fileName, CatalogIoOptions &options, const QString &format) const
{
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
    if (isStandardStream(fileName))
        return saveToStdout(*this, *handler, options);
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        return saveInPlace(*this, *handler, fileName, options);
    return saveReplacing(*this, *handler, fileName, options);
}
