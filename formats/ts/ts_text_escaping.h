// SPDX-License-Identifier: Apache-2.0
// Escaping of texts written into TS documents.
//
// Element content gets the five XML entities, control characters become
// <byte value="x.."/> elements (which the TS reader turns back into the
// character), and a carriage return becomes "&#xd;" so that XML line-end
// normalisation cannot turn it into a line feed on reading. The two
// non-characters U+FFFE and U+FFFF and lone surrogates, which XML cannot
// hold, are also written as byte elements in the UTF-8 appender (the QString
// form copies lone surrogates).
//
// TS 1.1 has a legacy form for messages that are not marked UTF-8: the
// escaped text is encoded with the catalogue's codec and every byte from
// 0x7F up is written as a character reference of the byte value.
#pragma once

#include "formats/ts/ts_version.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class QTextCodec;

// The separator between the length variants of one translation.
inline constexpr char16_t LengthVariantSeparator = u'\u2762';

// The text with entities, byte elements and character references as above.
QString escapeText(QStringView text);

// "<byte value=\"x..\"/>" for a code up to 0x20, else "&#x..;", in lowercase
// hexadecimal without leading zeros.
QString characterReference(uint code);

// escapeText, or for TS 1.1 text not marked UTF-8 under a known codec other
// than "UTF-8", the legacy byte form (bytes after a zero byte are dropped).
QString encodeLegacyText(
    const QString &text, bool utf8, TsVersion version, const QByteArray &codecName);

// Appends escapeText(text) as UTF-8 to out.
void appendEscapedUtf8(QByteArray &out, QStringView text);

// Appends an attribute value as UTF-8: the five entities, tab, line feed and
// carriage return as character references (XML would turn them into spaces),
// and "?" for the characters of firstUnholdableInPlainText, which an XML
// attribute cannot hold in any form (the writer refuses such values first).
void appendEscapedAttributeUtf8(QByteArray &out, QStringView text);

// The position of the first character that XML cannot hold as plain text
// (in an attribute value, where no byte element can stand in for it): a
// control character other than tab, line feed and carriage return, U+FFFE,
// U+FFFF or a lone surrogate; -1 when there is none.
qsizetype firstUnholdableInPlainText(QStringView text);

// True when the legacy byte form of the escaped text reads back as the same
// text: every character is a byte of the codec with its own value.
bool legacyCodecKeeps(QStringView escapedText, QTextCodec *codec);

// Appends the legacy byte form of text, which must already be escaped.
void appendLegacyCodecText(QByteArray &out, QStringView escapedText, QTextCodec *codec);
