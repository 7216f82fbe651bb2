// SPDX-License-Identifier: Apache-2.0
// Codec lookup under a lock.
#include "catalog/text_codec.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTextCodec>

QTextCodec *textCodecForName(const QByteArray &name)
{
    // Guards Qt's own global codec cache, nothing of ours.
    static QMutex lookup;
    const QMutexLocker locker(&lookup);
    return QTextCodec::codecForName(name);
}
