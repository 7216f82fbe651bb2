// SPDX-License-Identifier: Apache-2.0
// The process-wide list of format handlers.
#include "catalog/format_registry.h"

namespace {

// Created on first use, so registrations from static initialisers of other
// translation units never meet an unconstructed list.
QList<FormatHandler> &registry()
{
    static QList<FormatHandler> handlers;
    return handlers;
}

} // namespace

void addFormatHandler(const FormatHandler &handler)
{
    QList<FormatHandler> &handlers = registry();
    for (qsizetype i = 0; i < handlers.size(); ++i) {
        if (handlers.at(i).fileKind == handler.fileKind
            && handler.priority < handlers.at(i).priority) {
            handlers.insert(i, handler);
            return;
        }
    }
    handlers.append(handler);
}

const QList<FormatHandler> &formatHandlers()
{
    return registry();
}

QString formatForFileName(const QString &fileName, const QString &format)
{
    if (format != QLatin1String("auto"))
        return format;
    for (const FormatHandler &handler : registry()) {
        if (fileName.endsWith(QLatin1Char('.') + handler.extension, Qt::CaseInsensitive))
            return handler.extension;
    }
    return QStringLiteral("ts");
}

const FormatHandler *findFormatHandler(const QString &format)
{
    for (const FormatHandler &handler : registry()) {
        if (handler.extension == format)
            return &handler;
    }
    return nullptr;
}
