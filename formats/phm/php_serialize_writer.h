// SPDX-License-Identifier: Apache-2.0
// SerializeWriter: collects values in PHP's serialize() notation.
//
// The notation has four forms, written without any white space between them:
//   array    a:<count>:{<key><value>...}
//   integer  i:<decimal>;
//   string   s:<UTF-8 byte length>:"<UTF-8 bytes, nothing escaped>";
//   null     N;
// The bytes are collected in memory and taken out whole (takeBytes()), so
// that the parts of one file can be written on several threads and joined.
#pragma once

#include <QByteArray>
#include <QStringConverter>
#include <QStringView>

#include <charconv>
#include <cstring>
#include <utility>

class SerializeWriter {
public:
    SerializeWriter();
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
        // The whole string in one piece of the buffer.
        char *p = room(maximumDecimalSize + 6 + length);
        p = put(p, "s:", 2);
        p = putDecimal(p, length);
        p = put(p, ":\"", 2);
        p = put(p, bytes, length);
        used(put(p, "\";", 2));
    }
    void writeNull() { used(put(room(2), "N;", 2)); }

    // What was written; the writer starts empty again.
    QByteArray takeBytes()
    {
        m_bytes.resize(m_used);
        m_used = 0;
        return std::exchange(m_bytes, QByteArray());
    }

private:
    static constexpr qsizetype maximumDecimalSize = 20; // "-9223372036854775808"

    // Where the next length bytes go, with room for all of them.
    char *room(qsizetype length)
    {
        if (m_used + length > m_bytes.size())
            grow(length);
        return m_bytes.data() + m_used;
    }
    void used(char *end) { m_used = end - m_bytes.data(); }
    static char *put(char *p, const char *bytes, qsizetype length)
    {
        std::memcpy(p, bytes, size_t(length));
        return p + length;
    }
    static char *putDecimal(char *p, qint64 value)
    {
        return std::to_chars(p, p + maximumDecimalSize, value).ptr;
    }
    void grow(qsizetype length);

    // Only the bytes before m_used are written; the rest is room.
    QByteArray m_bytes;
    qsizetype m_used = 0;
    QByteArray m_utf8;
    QStringEncoder m_encoder;
};
