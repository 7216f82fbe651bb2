// SPDX-License-Identifier: Apache-2.0
// Attribute rules shared by both TS readers.
#include "formats/ts/ts_reading_rules.h"

#include <QString>

#include <limits>

namespace {

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// The form that writers give a line: an optional sign and up to nine digits,
// parsed without the locale machinery of QStringView::toLongLong (which
// gives the same value); false for any other text.
bool parseSimpleLine(QStringView text, qint64 &value)
{
    qsizetype at = 0;
    const bool negative = text[0] == QLatin1Char('-');
    if (negative || text[0] == QLatin1Char('+'))
        ++at;
    if (at == text.size() || text.size() - at > 9)
        return false;
    qint64 number = 0;
    for (; at < text.size(); ++at) {
        const char16_t code = text[at].unicode();
        if (code < u'0' || code > u'9')
            return false;
        number = number * 10 + (code - u'0');
    }
    value = negative ? -number : number;
    return true;
}

} // namespace

std::optional<char16_t> byteElementValue(QStringView value)
{
    bool ok = false;
    const uint code
        = value.startsWith(QLatin1Char('x')) ? value.mid(1).toUInt(&ok, 16) : value.toUInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return char16_t(code & 0xFFFF);
}

LineAttribute parseLineAttribute(QStringView text)
{
    LineAttribute result;
    if (text.isEmpty())
        return result;
    bool ok = parseSimpleLine(text, result.value);
    if (!ok)
        result.value = text.toLongLong(&ok);
    if (!ok) {
        result.kind = LineAttribute::Invalid;
    } else if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        result.kind = LineAttribute::Relative;
    } else {
        result.kind = fitsInt(result.value) ? LineAttribute::Absolute : LineAttribute::Invalid;
    }
    return result;
}

bool relativeLine(int lastLine, qint64 difference, int *line)
{
    const qint64 sum = qint64(lastLine) + difference;
    if (sum < 1 || !fitsInt(sum))
        return false;
    *line = int(sum);
    return true;
}
