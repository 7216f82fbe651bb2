// Rules for attribute values that both TS readers (the fast path and the
// reference reader) apply, kept in one place so the two cannot drift apart.
#pragma once

#include <QStringView>
#include <QtGlobal>

// The character of a byte element's value: "x" and hexadecimal or decimal,
// low 16 bits; zero (also for a value that does not parse) gives none.
char16_t byteElementValue(QStringView value);

// What a location's line attribute says.
struct LineAttribute {
    enum Kind { Missing, Invalid, Relative, Absolute };
    Kind kind = Missing;
    qint64 value = 0; // the line, or for Relative the difference to the last one
};

// Missing for an empty text; Relative for a leading sign; Invalid for text
// that does not parse or an absolute line outside the range of int.
LineAttribute parseLineAttribute(QStringView text);

// The line that a relative difference gives after the last line of a file;
// false when the sum is outside the range of int (summed in 64 bits).
bool relativeLine(int lastLine, qint64 difference, int *line);
