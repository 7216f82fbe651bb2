// SPDX-License-Identifier: Apache-2.0
// Byte-exact tests of the PHM writer on catalogues built in code, written to
// memory buffers.
#include "formats/phm/phm_writer.h"
#include "formats/phm/tests/test_messages.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/phm/phm_settings.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// The catalogue of the documented example: two messages whose context and
// source text are swapped (one bucket), one without context, one untranslated
// and one obsolete.
QList<CatalogMessage> exampleMessages()
{
    // The order matters to the expected bytes: "Main" comes first and becomes context 0, "Help"
    // becomes context 1. "Tools" and "Old" get no number because none of their messages is
    // written.
    return {
        message(finished, "Main", "Help", "", { "Hilfe" }),
        message(unfinished, "Help", "Main", "", { "Start" }),
        message(finished, "", "Open", "verb", { QStringLiteral("Öffnen") }),
        message(unfinished, "Tools", "Quit", "", {}),
        message(obsolete, "Old", "Gone", "", { "Weg" }),
    };
}

struct SaveResult {
    bool ok = false;
    QByteArray bytes;
    QStringList diagnostics;
};

// Saves into memory and collects everything the save leaves behind. The verbose flag decides
// whether the report lines appear; the bytes must not depend on it.
SaveResult save(const QList<CatalogMessage> &messages, bool verbose, bool skipUnfinished)
{
    MessageCatalog catalog;
    for (const CatalogMessage &m : messages)
        catalog.append(m);
    CatalogIoOptions options;
    options.setFormatSettings(PhmSettings { verbose, skipUnfinished });
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveResult result;
    result.ok = savePhmFile(catalog, buffer, options);
    // The result holds its own reference to the bytes, so they outlive the buffer, which ends with
    // this function.
    result.bytes = buffer.data();
    result.diagnostics = options.diagnostics;
    return result;
}

// An outer array of two entries whose inner arrays are both empty: the two keys are present even
// when there is nothing to write.
const char emptyFile[] = "a:2:{s:8:\"contexts\";a:0:{}s:8:\"messages\";a:0:{}}";

// The expected bytes are the whole file, so a row fixes the order of contexts and buckets as well
// as the texts.
struct WriteRow {
    const char *name;
    QList<CatalogMessage> messages;
    bool skipUnfinished;
    QByteArray expected;
    QStringList report; // the diagnostics of a verbose save
};

// An unfinished message without translation is left out and counted as ignored, while a finished
// one is written with an empty text. Obsolete messages are left out without being counted, and the
// "Ignored" line is missing when its count would be 0.
TEST(PhmWriter, WritesSerializeNotation)
{
    // A bucket holds four values per message: context number or N, source text, comment or N,
    // translation. Its keys run on, so the two messages under -1213230648 form one array of 8 with
    // the second starting at key 4, and the count of "messages" is that of buckets. Lengths are
    // UTF-8 bytes: "Öffnen…" is 2 + 5 + 3 = 10. Contexts are numbered as written messages first
    // use them, so in the last row B is 0 and A is 1, although Z and Y come earlier in the
    // catalogue.
    const WriteRow rows[] = {
        { "documented example", exampleMessages(), false,
            QStringLiteral(
                "a:2:{s:8:\"contexts\";a:2:{i:0;s:4:\"Main\";i:1;s:4:\"Help\";}"
                "s:8:\"messages\";a:2:{"
                "i:-1678041587;a:4:{i:0;N;i:1;s:4:\"Open\";i:2;s:4:\"verb\";i:3;s:7:\"Öffnen\";}"
                "i:-1213230648;a:8:{i:0;i:0;i:1;s:4:\"Help\";i:2;N;i:3;s:5:\"Hilfe\";"
                "i:4;i:1;i:5;s:4:\"Main\";i:6;N;i:7;s:5:\"Start\";}}}")
                .toUtf8(),
            { "    Generated 3 translation(s) (2 finished and 1 unfinished)\n",
                "    Ignored 1 untranslated source text(s)\n" } },
        { "documented example without unfinished messages", exampleMessages(), true,
            QStringLiteral(
                "a:2:{s:8:\"contexts\";a:1:{i:0;s:4:\"Main\";}"
                "s:8:\"messages\";a:2:{"
                "i:-1678041587;a:4:{i:0;N;i:1;s:4:\"Open\";i:2;s:4:\"verb\";i:3;s:7:\"Öffnen\";}"
                "i:-1213230648;a:4:{i:0;i:0;i:1;s:4:\"Help\";i:2;N;i:3;s:5:\"Hilfe\";}}}")
                .toUtf8(),
            { "    Generated 2 translation(s) (2 finished and 0 unfinished)\n",
                "    Ignored 1 untranslated source text(s)\n" } },
        { "empty catalogue", {}, false, emptyFile,
            { "    Generated 0 translation(s) (0 finished and 0 unfinished)\n" } },
        { "only obsolete and untranslated messages",
            { message(obsolete, "A", "x", "", { "y" }), message(unfinished, "B", "z", "", { "" }),
                message(unfinished, "C", "w", "", {}) },
            false, emptyFile,
            { "    Generated 0 translation(s) (0 finished and 0 unfinished)\n",
                "    Ignored 2 untranslated source text(s)\n" } },
        { "finished messages without translation",
            { message(finished, "", "a", "", {}), message(finished, "", "b", "", { "" }) }, false,
            "a:2:{s:8:\"contexts\";a:0:{}s:8:\"messages\";a:2:{"
            "i:-390611389;a:4:{i:0;N;i:1;s:1:\"a\";i:2;N;i:3;s:0:\"\";}"
            "i:1908338681;a:4:{i:0;N;i:1;s:1:\"b\";i:2;N;i:3;s:0:\"\";}}}",
            { "    Generated 2 translation(s) (2 finished and 0 unfinished)\n" } },
        { "negative hashes before positive ones, buckets sorted as signed numbers",
            { message(finished, "", "b", "", { "B" }), message(finished, "", "a", "", { "A" }),
                message(finished, "", "c", "", { "C" }) },
            false,
            "a:2:{s:8:\"contexts\";a:0:{}s:8:\"messages\";a:3:{"
            "i:-390611389;a:4:{i:0;N;i:1;s:1:\"a\";i:2;N;i:3;s:1:\"A\";}"
            "i:112844655;a:4:{i:0;N;i:1;s:1:\"c\";i:2;N;i:3;s:1:\"C\";}"
            "i:1908338681;a:4:{i:0;N;i:1;s:1:\"b\";i:2;N;i:3;s:1:\"B\";}}}",
            { "    Generated 3 translation(s) (3 finished and 0 unfinished)\n" } },
        { "quotes, semicolons and braces are written raw",
            { message(finished, "Ctx", "say \"hi\"; }", "", { "sag \"hallo\"; }" }) }, false,
            "a:2:{s:8:\"contexts\";a:1:{i:0;s:3:\"Ctx\";}s:8:\"messages\";a:1:{"
            "i:-1097423194;a:4:{i:0;i:0;i:1;s:11:\"say \"hi\"; }\";i:2;N;"
            "i:3;s:14:\"sag \"hallo\"; }\";}}}",
            { "    Generated 1 translation(s) (1 finished and 0 unfinished)\n" } },
        { "byte lengths of multibyte texts",
            { message(finished, QStringLiteral("Menü"), QStringLiteral("Öffnen…"),
                QStringLiteral("😀"), { QStringLiteral("日本") }) },
            false,
            QStringLiteral("a:2:{s:8:\"contexts\";a:1:{i:0;s:5:\"Menü\";}s:8:\"messages\";a:1:{"
                           "i:777518700;a:4:{i:0;i:0;i:1;s:10:\"Öffnen…\";i:2;s:4:\"😀\";"
                           "i:3;s:6:\"日本\";}}}")
                .toUtf8(),
            { "    Generated 1 translation(s) (1 finished and 0 unfinished)\n" } },
        { "plural messages contribute their first translation", { [] {
             // Both forms are set, but the expected file holds only "%n Datei", 8 bytes long; the
             // second form must leave no trace.
             CatalogMessage m
                 = message(finished, "", "%n file(s)", "", { "%n Datei", "%n Dateien" });
             m.setPlural(true);
             return m;
         }() },
            false,
            "a:2:{s:8:\"contexts\";a:0:{}s:8:\"messages\";a:1:{"
            "i:-1066367053;a:4:{i:0;N;i:1;s:10:\"%n file(s)\";i:2;N;i:3;s:8:\"%n Datei\";}}}",
            { "    Generated 1 translation(s) (1 finished and 0 unfinished)\n" } },
        { "contexts numbered by first occurrence among written messages",
            { message(obsolete, "Z", "x", "", { "y" }), message(unfinished, "Y", "x", "", {}),
                message(finished, "B", "Save", "", { "1" }),
                message(finished, "A", "Save", "", { "2" }),
                message(finished, "B", "Close", "", { "3" }) },
            false,
            QByteArray(
                "a:2:{s:8:\"contexts\";a:2:{i:0;s:1:\"B\";i:1;s:1:\"A\";}s:8:\"messages\";a:3:{")
                + "i:" + QByteArray::number(phmMessageHash("B", "Close", "")) + ";"
                + "a:4:{i:0;i:0;i:1;s:5:\"Close\";i:2;N;i:3;s:1:\"3\";}"
                + "i:" + QByteArray::number(phmMessageHash("B", "Save", "")) + ";"
                + "a:4:{i:0;i:0;i:1;s:4:\"Save\";i:2;N;i:3;s:1:\"1\";}"
                + "i:" + QByteArray::number(phmMessageHash("A", "Save", "")) + ";"
                + "a:4:{i:0;i:1;i:1;s:4:\"Save\";i:2;N;i:3;s:1:\"2\";}}}",
            { "    Generated 3 translation(s) (3 finished and 0 unfinished)\n",
                "    Ignored 1 untranslated source text(s)\n" } },
    };
    for (const WriteRow &row : rows) {
        const SaveResult verbose = save(row.messages, true, row.skipUnfinished);
        EXPECT_TRUE(verbose.ok) << row.name;
        EXPECT_EQ(row.expected.toStdString(), verbose.bytes.toStdString()) << row.name;
        // Joined into one string, so that a mismatch prints both reports in full and a missing or
        // extra line shows as a difference.
        EXPECT_EQ(row.report.join('|').toStdString(), verbose.diagnostics.join('|').toStdString())
            << row.name;

        // The same row without verbose must give the same bytes and no report at all.
        const SaveResult silent = save(row.messages, false, row.skipUnfinished);
        EXPECT_TRUE(silent.ok) << row.name;
        EXPECT_EQ(row.expected.toStdString(), silent.bytes.toStdString()) << row.name;
        EXPECT_TRUE(silent.diagnostics.isEmpty()) << row.name;
    }
}

// The hash sort above must keep the order of three hashes; this checks that
// the order is not an accident of the hash values themselves.
TEST(PhmWriter, OrdersHashesAsSignedNumbers)
{
    // The row about numbering contexts lists its buckets in this order. Strictly smaller also
    // means the three hashes differ, so each message there has a bucket of its own.
    ASSERT_LT(phmMessageHash("B", "Close", ""), phmMessageHash("B", "Save", ""));
    ASSERT_LT(phmMessageHash("B", "Save", ""), phmMessageHash("A", "Save", ""));
}

TEST(PhmWriter, MessageHash)
{
    const struct {
        const char *context;
        const char *sourceText;
        const char *comment;
        // Signed, since the file writes the hash as a signed key; about half of the 32-bit values
        // therefore appear with a minus sign.
        qint32 expected;
    } rows[] = {
        { "Main", "Help", "", -1213230648 },
        { "Help", "Main", "", -1213230648 },
        { "", "Open", "verb", -1678041587 },
        { "", "b", "", 1908338681 },
        { "", "", "", 0 },
        { "Menü", "Öffnen…", "😀", 777518700 },
    };
    for (const auto &row : rows) {
        // The table holds UTF-8 bytes, so they are decoded explicitly before hashing. The first
        // two rows swap context and source text and must give one number; three empty texts give
        // 0.
        EXPECT_EQ(row.expected,
            phmMessageHash(QString::fromUtf8(row.context), QString::fromUtf8(row.sourceText),
                QString::fromUtf8(row.comment)))
            << row.context << "|" << row.sourceText << "|" << row.comment;
    }
}

// The messages are selected and the buckets written in runs on several
// threads; the file is the one a single thread writes, contexts numbered in
// the catalogue's order.
TEST(PhmWriterThreads, AnyNumberOfThreadsWritesTheSameFile)
{
    MessageCatalog catalog;
    // The multiplier spreads neighbouring messages over the 301 context names: i = 1, 2, 3, 4 give
    // the numbers 93, 186, 279, 71. The product stays below 317 million for the last i, well
    // inside an int.
    for (int i = 0; i < 40000; ++i) {
        // Contexts that come back across runs, empty ones, every state.
        const QString context
            = i % 11 == 0 ? QString() : QStringLiteral("C%1é").arg(i * 7919 % 301);
        // The local name hides the message() helper inside this loop; the next loop calls the
        // helper again. Source texts repeat after 5000 messages, and every thirteenth message has
        // an empty translation, so selection has something to drop or keep in each stretch of the
        // catalogue.
        CatalogMessage message(context, QStringLiteral("Text %1 …").arg(i % 5000),
            i % 3 == 0 ? QStringLiteral("c%1").arg(i % 7) : QString(), QString(), QString(), -1,
            { i % 13 == 0 ? QString() : QStringLiteral("T %1").arg(i) });
        // The same remainder decides whether there is a comment, so all messages with a comment
        // share the state of value 0.
        message.setType(MessageState(i % 3));
        catalog.append(message);
    }
    // One bucket longer than a run of the writer (runs are at least 8192
    // messages), so that runs start inside it.
    for (int i = 0; i < 20000; ++i) {
        // Context, source text and comment are equal, which puts all 20,000 into one bucket. Only
        // the number in the translation tells them apart, so runs joined in the wrong order would
        // change the bytes.
        catalog.append(message(finished, "Same", "Text", "", { QStringLiteral("T %1").arg(i) }));
    }
    // Returns the file followed by its report, so one comparison covers both: the threads must
    // agree on the counts in the report as well as on the bytes.
    const auto bytesWith = [&catalog](int jobs, bool skipUnfinished) {
        CatalogIoOptions options;
        // The third setting is the number of threads; the other tests leave it at its default.
        options.setFormatSettings(PhmSettings { true, skipUnfinished, jobs });
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(savePhmFile(catalog, buffer, options));
        return buffer.data() + options.diagnosticText().toUtf8();
    };
    for (const bool skipUnfinished : { false, true }) {
        const QByteArray one = bytesWith(1, skipUnfinished);
        // Compared with == inside EXPECT_TRUE, so a difference prints the thread count and not two
        // files of 60,000 messages.
        for (const int jobs : { 2, 5, 0 })
            EXPECT_TRUE(one == bytesWith(jobs, skipUnfinished)) << jobs << " threads";
    }
}

// A device that takes a limited number of bytes and then refuses, like a
// file on a disk that fills up.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 capacity)
        : m_capacity(capacity)
    {
        // Opens itself, so a test can pass the device to the writer right after constructing it.
        open(WriteOnly);
    }
    // Holds what was accepted so far; its size is also what the capacity is measured against.
    QByteArray written;
    // A value of zero or less sets no limit per call.
    qint64 maximumPerWrite = -1;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Takes what fits and returns that number, which may be less than asked; only a call that
    // finds no room left fails. With a capacity of 10, a first write of 50 bytes returns 10 and
    // the next one returns -1. A writer must therefore go on after a short write and treat only
    // the error as a refusal.
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = m_capacity - written.size();
        if (room <= 0)
            return -1;
        qint64 taken = qMin(room, size);
        if (maximumPerWrite > 0)
            taken = qMin(taken, maximumPerWrite);
        written.append(data, taken);
        return taken;
    }

private:
    qint64 m_capacity;
};

TEST(PhmWriter, ReportsRefusedWrites)
{
    MessageCatalog catalog;
    for (int i = 0; i < 20000; ++i)
        catalog.append(message(finished, "Context", QStringLiteral("Message %1").arg(i), "",
            { QStringLiteral("Nachricht %1").arg(i) }));
    // Refusal at the first byte, within the opening of the file, and far into the messages. The
    // whole file is much larger than 300000 bytes, since each of the 20,000 messages takes more
    // than 60.
    const qint64 capacities[] = { 0, 10, 300000 };
    for (qint64 capacity : capacities) {
        FillingDevice device(capacity);
        CatalogIoOptions options;
        options.setFormatSettings(PhmSettings { true, false });
        EXPECT_FALSE(savePhmFile(catalog, device, options)) << capacity;
        // The settings ask for a report, but a save that failed must not claim to have generated
        // translations.
        EXPECT_TRUE(options.diagnostics.isEmpty()) << capacity;
        EXPECT_LE(device.written.size(), capacity) << capacity;
    }

    // A device that takes a little at a time is not failing; the whole file
    // still arrives.
    FillingDevice trickle(1 << 30);
    // Each call takes at most 1000 bytes, so any larger block needs several calls, each starting
    // where the last one stopped.
    trickle.maximumPerWrite = 1000;
    CatalogIoOptions trickleOptions;
    EXPECT_TRUE(savePhmFile(catalog, trickle, trickleOptions));

    // With room for everything the same catalogue is written in full.
    FillingDevice roomy(1 << 30);
    CatalogIoOptions options;
    EXPECT_TRUE(savePhmFile(catalog, roomy, options));
    // Compares the file built from short writes with the one written without a limit per call; a
    // repeated or skipped piece would show here.
    EXPECT_EQ(roomy.written.toStdString(), trickle.written.toStdString());
    // The end of the last translation, then the braces that close its bucket, the messages and the
    // outer array.
    EXPECT_TRUE(roomy.written.endsWith("\";}}}"));
    // The expected start breaks off before the number of buckets, because that depends on how many
    // of the 20,000 hashes coincide.
    EXPECT_TRUE(roomy.written.startsWith("a:2:{s:8:\"contexts\";a:1:{i:0;s:7:\"Context\";}"
                                         "s:8:\"messages\";a:"));
}

} // namespace
