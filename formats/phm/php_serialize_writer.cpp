// SerializeWriter: buffered output of PHP serialize() notation.
#include "formats/phm/php_serialize_writer.h"

#include <QIODevice>

#include <charconv>

namespace {

// Large enough that a file of 100,000 messages needs only a few dozen device
// writes, small enough not to matter next to the catalogue itself.
constexpr qsizetype chunkSize = 256 * 1024;

} // namespace

SerializeWriter::SerializeWriter(QIODevice &device)
    : m_device(device)
    // Stateless: every string is encoded on its own, so a lone surrogate at
    // the end of one text cannot change the bytes of the next.
    , m_encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
    m_buffer.reserve(chunkSize + chunkSize / 4);
}

void SerializeWriter::beginArray(qsizetype count)
{
    m_buffer.append("a:", 2);
    appendDecimal(count);
    m_buffer.append(":{", 2);
}

void SerializeWriter::endArray()
{
    m_buffer.append('}');
    flushIfFull();
}

void SerializeWriter::writeInteger(qint64 value)
{
    m_buffer.append("i:", 2);
    appendDecimal(value);
    m_buffer.append(';');
}

void SerializeWriter::writeString(QStringView text)
{
    // The byte count comes before the bytes, so the text is encoded into a
    // reused scratch buffer first.
    m_utf8.resize(m_encoder.requiredSpace(text.size()));
    char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
    const qsizetype length = end - m_utf8.constData();
    m_buffer.append("s:", 2);
    appendDecimal(length);
    m_buffer.append(":\"", 2);
    m_buffer.append(m_utf8.constData(), length);
    m_buffer.append("\";", 2);
    flushIfFull();
}

void SerializeWriter::writeNull()
{
    m_buffer.append("N;", 2);
}

bool SerializeWriter::finish()
{
    flush();
    return !m_failed;
}

void SerializeWriter::appendDecimal(qint64 value)
{
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    m_buffer.append(digits, result.ptr - digits);
}

void SerializeWriter::flushIfFull()
{
    if (m_buffer.size() >= chunkSize)
        flush();
}

void SerializeWriter::flush()
{
    // A short write is not yet a failure: a file that reaches a limit takes
    // what fits, and only the next write reports the error (and leaves it
    // on the device, where the caller finds it).
    const char *data = m_buffer.constData();
    qint64 remaining = m_buffer.size();
    while (!m_failed && remaining > 0) {
        const qint64 written = m_device.write(data, remaining);
        if (written <= 0) {
            m_failed = true;
        } else {
            data += written;
            remaining -= written;
        }
    }
    m_buffer.resize(0); // keeps the capacity for the next chunk
}
