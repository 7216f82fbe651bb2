// SPDX-License-Identifier: Apache-2.0
// The one way the code looks up a legacy text codec by name. Qt fills and
// caches its table of codecs on first use without a lock, so lookups from
// several threads at once (phrasegrab updates TS files in parallel) race;
// this lookup holds a lock around Qt's.
#pragma once

#include <QByteArray>

class QTextCodec;

// QTextCodec::codecForName, safe to call from any thread; null when no codec
// has that name.
QTextCodec *textCodecForName(const QByteArray &name);
