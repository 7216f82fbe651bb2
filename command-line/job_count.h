// SPDX-License-Identifier: Apache-2.0
// The value of -jobs N, which both tools take: the number of threads a run
// may use, a decimal number from 1 to 4096 (leading zeros allowed). Without
// the option a tool uses every core, which the value 0 stands for.
#pragma once

#include <QString>

// Sets *jobs to the number text spells; false when it spells none in range.
inline bool parseJobCount(const QString &text, int *jobs)
{
    if (text.isEmpty() || text.size() > 8)
        return false;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > 4096)
        return false;
    *jobs = value;
    return true;
}
