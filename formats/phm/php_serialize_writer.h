// SPDX-License-Identifier: Apache-2.0
// SerializeWriter: streams values in PHP's serialize() notation to a device.
//
// The notation has four forms, written without any white space between them:
//   array    a:<count>:{<key><value>...}
//   integer  i:<decimal>;
//   string   s:<UTF-8 byte length>:"<UTF-8 bytes, nothing escaped>";
//   null     N;
// Output is collected in a large chunk and handed to the device a chunk at a
// time, so a whole file is written in one pass with few device calls. The
// writer stops writing after the first refused write and reports it from
// finish(); the device keeps its own error state for the caller.
#pragma once

#include <QByteArray>
#include <QStringConverter>
#include <QStringView>

#include <charconv>
#include <cstring>
#include <memory>

class QIODevice;

class SerializeWriter {
public:
    explicit SerializeWriter(QIODevice &device);
    SerializeWriter(const SerializeWriter &) = delete;
    SerializeWriter &operator=(const SerializeWriter &) = delete;

    // "a:<count>:{"; the caller writes count key/value pairs, then endArray().
    void beginArray(qsizetype count)
    {
        char *p = room(maximumDecimalSize + 4);
        p = put(p, "a:", 2);
        p = putDecimal(p, count);
        used(put(p, ":{", 2));
    }
    void endArray() { used(put(room(1), "}", 1)); }
    void writeInteger(qint64 value)
    {
        char *p = room(maximumDecimalSize + 3);
        p = put(p, "i:", 2);
        p = putDecimal(p, value);
        used(put(p, ";", 1));
    }
    // The text as UTF-8, delimited only by its byte count.
    void writeString(QStringView text);
    // Text that is already UTF-8.
    void writeUtf8String(const char *bytes, qsizetype length)
    {
        if (length >= directWriteSize) {
            writeLongUtf8String(bytes, length);
            return;
        }
        // The whole string in one piece of the chunk.
        char *p = room(maximumDecimalSize + 6 + length);
        p = put(p, "s:", 2);
        p = putDecimal(p, length);
        p = put(p, ":\"", 2);
        p = put(p, bytes, length);
        used(put(p, "\";", 2));
    }
    void writeNull() { used(put(room(2), "N;", 2)); }

    // Hands the rest of the chunk to the device. False when the device
    // refused a write (what followed the refused write was dropped).
    bool finish();

private:
    // Large enough that a file of 100,000 messages needs only a few dozen
    // device writes, small enough not to matter next to the catalogue
    // itself.
    static constexpr qsizetype chunkSize = qsizetype(256) * 1024;
    // Longer byte runs go to the device directly instead of through the chunk.
    static constexpr qsizetype directWriteSize = chunkSize / 4;
    static constexpr qsizetype maximumDecimalSize = 20; // "-9223372036854775808"

    // Where the next length bytes go, with room for all of them in the
    // chunk (handed to the device first when it is too full).
    char *room(qsizetype length)
    {
        if (m_used + length > chunkSize)
            flush();
        return m_chunk.get() + m_used;
    }
    void used(char *end) { m_used = end - m_chunk.get(); }
    static char *put(char *p, const char *bytes, qsizetype length)
    {
        std::memcpy(p, bytes, size_t(length));
        return p + length;
    }
    static char *putDecimal(char *p, qint64 value)
    {
        return std::to_chars(p, p + maximumDecimalSize, value).ptr;
    }
    void writeLongUtf8String(const char *bytes, qsizetype length);
    void flush();
    void writeToDevice(const char *bytes, qsizetype length);

    QIODevice &m_device;
    std::unique_ptr<char[]> m_chunk;
    qsizetype m_used = 0;
    QByteArray m_utf8;
    QStringEncoder m_encoder;
    bool m_failed = false;
};
