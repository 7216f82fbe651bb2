// SPDX-License-Identifier: Apache-2.0
// The one way either tool prints: the text in the local 8-bit encoding and a
// newline on standard error, flushed at once.
//
// Work that runs on several threads prints in a fixed order through
// WarningBuffer: while a buffer lives, what printWarning prints on the thread
// that made it is kept in the buffer instead, and the owner hands the bytes to
// printCollectedWarnings when their turn comes.
#pragma once

#include <QByteArray>
#include <QString>

void printWarning(const QString &text);

// Writes bytes a WarningBuffer collected exactly as printWarning wrote them
// (into the thread's own buffer, when it has one).
void printCollectedWarnings(const QByteArray &bytes);

// Collects what printWarning prints on the calling thread from construction
// to destruction. Buffers nest: the innermost one collects, and the one it
// replaced collects again after it.
class WarningBuffer {
public:
    WarningBuffer();
    ~WarningBuffer();
    WarningBuffer(const WarningBuffer &) = delete;
    WarningBuffer &operator=(const WarningBuffer &) = delete;

    // The bytes collected so far; the buffer is empty afterwards.
    QByteArray takeText();

private:
    friend void printCollectedWarnings(const QByteArray &bytes);
    QByteArray m_bytes;
    WarningBuffer *m_replaced = nullptr;
};
