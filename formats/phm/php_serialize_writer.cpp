// SPDX-License-Identifier: Apache-2.0
// SerializeWriter: chunked output of PHP serialize() notation.
#include "formats/phm/php_serialize_writer.h"

#include "fileio/write_all.h"

#include <QIODevice>

#include <charconv>
#include <cstring>

namespace {

// Large enough that a file of 100,000 messages needs only a few dozen device
// writes, small enough not to matter next to the catalogue itself.
constexpr qsizetype chunkSize = qsizetype(256) * 1024;
// Longer byte runs go to the device directly instead of through the chunk.
constexpr qsizetype directWriteSize = chunkSize / 4;

} // namespace

SerializeWriter::SerializeWriter(QIODevice &device)
    : m_device(device)
    , m_chunk(new char[chunkSize])
    // Stateless: every string is encoded on its own, so a lone surrogate at
    // the end of one text cannot change the bytes of the next.
    , m_encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
}

void SerializeWriter::beginArray(qsizetype count)
{
    reserve(32);
    append("a:", 2);
    appendDecimal(count);
    append(":{", 2);
}

void SerializeWriter::endArray()
{
    reserve(1);
    m_chunk[m_used++] = '}';
}

void SerializeWriter::writeInteger(qint64 value)
{
    reserve(32);
    append("i:", 2);
    appendDecimal(value);
    m_chunk[m_used++] = ';';
}

void SerializeWriter::writeString(QStringView text)
{
    // The byte count comes before the bytes, so the text is encoded into a
    // reused scratch buffer first.
    m_utf8.resize(m_encoder.requiredSpace(text.size()));
    const char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
    writeUtf8String(m_utf8.constData(), end - m_utf8.constData());
}

void SerializeWriter::writeUtf8String(const char *bytes, qsizetype length)
{
    reserve(32);
    append("s:", 2);
    appendDecimal(length);
    append(":\"", 2);
    if (length >= directWriteSize) {
        flush();
        writeToDevice(bytes, length);
    } else {
        reserve(length);
        append(bytes, length);
    }
    reserve(2);
    append("\";", 2);
}

void SerializeWriter::writeNull()
{
    reserve(2);
    append("N;", 2);
}

bool SerializeWriter::finish()
{
    flush();
    return !m_failed;
}

void SerializeWriter::reserve(qsizetype length)
{
    if (m_used + length > chunkSize)
        flush();
}

void SerializeWriter::append(const char *bytes, qsizetype length)
{
    std::memcpy(m_chunk.get() + m_used, bytes, size_t(length));
    m_used += length;
}

void SerializeWriter::appendDecimal(qint64 value)
{
    char *start = m_chunk.get() + m_used;
    m_used = std::to_chars(start, start + 24, value).ptr - m_chunk.get();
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
