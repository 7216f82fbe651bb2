// Attribute rules shared by both TS readers.
#include "formats/ts/ts_reading_rules.h"

#include <QString>

#include <limits>

namespace {

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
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
    bool ok = false;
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
