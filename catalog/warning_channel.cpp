// SPDX-License-Identifier: Apache-2.0
// The warning channel: plain stdio on standard error, so that Qt's message
// handler and its environment variables (QT_MESSAGE_PATTERN, ...) never
// change what the tools print. Each thread may divert it into a buffer.
#include "catalog/warning_channel.h"

#include <cstdio>

namespace {

// The buffer that collects for this thread, or null for standard error.
thread_local WarningBuffer *threadBuffer = nullptr;

} // namespace

void printCollectedWarnings(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (threadBuffer) {
        threadBuffer->m_bytes.append(bytes);
        return;
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void printWarning(const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    bytes.append('\n');
    printCollectedWarnings(bytes);
}

WarningBuffer::WarningBuffer()
    : m_replaced(threadBuffer)
{
    threadBuffer = this;
}

WarningBuffer::~WarningBuffer()
{
    threadBuffer = m_replaced;
}

QByteArray WarningBuffer::takeText()
{
    QByteArray bytes;
    bytes.swap(m_bytes);
    return bytes;
}
