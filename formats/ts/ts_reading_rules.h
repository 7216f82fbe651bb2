// SPDX-License-Identifier: Apache-2.0
// Rules for attribute values that both TS readers (the fast path and the
// reference reader) apply, kept in one place so the two cannot drift apart.
#pragma once

#include "catalog/catalog_message.h"

#include <QStringView>
#include <QtGlobal>

#include <optional>

// The character of a byte element's value: "x" and hexadecimal or decimal,
// low 16 bits, so "x0" gives U+0000 (the writer's form of that character);
// a value that does not parse or does not fit in 32 bits gives none.
std::optional<char16_t> byteElementValue(QStringView value);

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
// false when the sum (taken in 64 bits) is below 1, where no line of a file
// is, or beyond the range of int.
bool relativeLine(int lastLine, qint64 difference, int *line);

// The attributes of a message element: numerus="yes" makes it plural,
// utf8="both" sets utf8 and alsoNonUtf8, utf8="true" or encoding="UTF-8" sets
// utf8. attributeIs(name, value) says whether the element's attribute called
// name holds that value.
template <typename AttributeIs>
void setMessageFlags(CatalogMessage &message, AttributeIs attributeIs)
{
    message.setPlural(attributeIs("numerus", "yes"));
    const bool both = attributeIs("utf8", "both");
    message.setAlsoNonUtf8(both);
    message.setUtf8(both || attributeIs("utf8", "true") || attributeIs("encoding", "UTF-8"));
}

// The type attribute of a translation element: "unfinished" and "obsolete"
// set the message's state, anything else leaves it.
template <typename AttributeIs>
void setTranslationState(CatalogMessage &message, AttributeIs attributeIs)
{
    if (attributeIs("type", "unfinished"))
        message.setType(MessageState::Unfinished);
    else if (attributeIs("type", "obsolete"))
        message.setType(MessageState::Obsolete);
}

// A translation or numerusform element holds lengthvariant elements.
template <typename AttributeIs> bool hasLengthVariants(AttributeIs attributeIs)
{
    return attributeIs("variants", "yes");
}
