// SPDX-License-Identifier: Apache-2.0
// SerializeWriter: PHP serialize() notation collected in memory.
#include "formats/phm/php_serialize_writer.h"

SerializeWriter::SerializeWriter()
    // Stateless: every string is encoded on its own, so a lone surrogate at
    // the end of one text cannot change the bytes of the next.
    : m_encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
}

void SerializeWriter::writeString(QStringView text)
{
    // The byte count comes before the bytes, so the text is encoded into a
    // reused scratch buffer first.
    m_utf8.resize(m_encoder.requiredSpace(text.size()));
    const char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
    writeUtf8String(m_utf8.constData(), end - m_utf8.constData());
}

void SerializeWriter::grow(qsizetype length)
{
    // Doubling, so that the bytes are copied only a few times.
    constexpr qsizetype leastSize = qsizetype(64) * 1024;
    m_bytes.resize(qMax(m_used + length, qMax(2 * m_bytes.size(), leastSize)));
}
