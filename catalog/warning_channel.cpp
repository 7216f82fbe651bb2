// The warning channel: plain stdio on standard error, so that Qt's message
// handler and its environment variables (QT_MESSAGE_PATTERN, ...) never
// change what the tools print.
#include "catalog/warning_channel.h"

#include <QByteArray>

#include <cstdio>

void printWarning(const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
