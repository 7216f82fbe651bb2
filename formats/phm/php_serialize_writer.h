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

#include <memory>

class QIODevice;

class SerializeWriter {
public:
    explicit SerializeWriter(QIODevice &device);
    SerializeWriter(const SerializeWriter &) = delete;
    SerializeWriter &operator=(const SerializeWriter &) = delete;

    // "a:<count>:{"; the caller writes count key/value pairs, then endArray().
    void beginArray(qsizetype count);
    void endArray();
    void writeInteger(qint64 value);
    // The text as UTF-8, delimited only by its byte count.
    void writeString(QStringView text);
    // Text that is already UTF-8.
    void writeUtf8String(const char *bytes, qsizetype length);
    void writeNull();

    // Hands the rest of the chunk to the device. False when the device
    // refused a write (what followed the refused write was dropped).
    bool finish();

private:
    void reserve(qsizetype length);
    void append(const char *bytes, qsizetype length);
    void appendDecimal(qint64 value);
    void flush();
    void writeToDevice(const char *bytes, qsizetype length);

    QIODevice &m_device;
    std::unique_ptr<char[]> m_chunk;
    qsizetype m_used = 0;
    QByteArray m_utf8;
    QStringEncoder m_encoder;
    bool m_failed = false;
};
