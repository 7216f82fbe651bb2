// The one way either tool prints: the text in the local 8-bit encoding and a
// newline on standard error, flushed at once.
#pragma once

#include <QString>

void printWarning(const QString &text);
