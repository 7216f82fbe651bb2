// SPDX-License-Identifier: Apache-2.0
// SerializeWriter: chunked output of PHP serialize() notation.
#include "formats/phm/php_serialize_writer.h"

#include "fileio/write_all.h"

#include <QIODevice>

SerializeWriter::SerializeWriter(QIODevice &device)
    : m_device(device)
    , m_chunk(new char[chunkSize])
    // Stateless: every string is encoded on its own, so a lone surrogate at
    // the end of one text cannot change the bytes of the next.
    , m_encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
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

void SerializeWriter::writeLongUtf8String(const char *bytes, qsizetype length)
{
    char *p = room(maximumDecimalSize + 4);
    p = put(p, "s:", 2);
    p = putDecimal(p, length);
    used(put(p, ":\"", 2));
    flush();
    writeToDevice(bytes, length);
    used(put(room(2), "\";", 2));
}

bool SerializeWriter::finish()
{
    flush();
    return !m_failed;
}

void SerializeWriter::flush()
{
    writeToDevice(m_chunk.get(), m_used);
    m_used = 0;
}

void SerializeWriter::writeToDevice(const char *bytes, qsizetype length)
{
    if (!m_failed)
        m_failed = !writeAllToDevice(m_device, bytes, length);
}
