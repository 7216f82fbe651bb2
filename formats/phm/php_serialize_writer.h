// SerializeWriter: streams values in PHP's serialize() notation to a device.
//
// The notation has four forms, written without any white space between them:
//   array    a:<count>:{<key><value>...}
//   integer  i:<decimal>;
//   string   s:<UTF-8 byte length>:"<UTF-8 bytes, nothing escaped>";
//   null     N;
// Output is collected in a large buffer and handed to the device in chunks,
// so a whole file is written in one pass with few device calls. The writer
// stops writing after the first refused write and reports it from finish().
#pragma once

#include <QByteArray>
#include <QStringConverter>
#include <QStringView>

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
    void writeNull();

    // Hands the rest of the buffer to the device. False when the device
    // refused any write (what followed the refused write was dropped).
    bool finish();

private:
    void appendDecimal(qint64 value);
    void flushIfFull();
    void flush();

    QIODevice &m_device;
    QByteArray m_buffer;
    QByteArray m_utf8;
    QStringEncoder m_encoder;
    bool m_failed = false;
};
