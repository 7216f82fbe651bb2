// SPDX-License-Identifier: Apache-2.0
// phrasebake end to end: the real program (path from PHRASEBAKE) on TS files
// in a temporary directory, with its exit status, exact standard error, the
// PHM files it writes and real PHP reading them.
#include "formats/phm/tests/php_check.h"

#include "phrase_version.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ProgramRun {
    int status = -1;
    QByteArray standardError;
    QByteArray standardOutput;
};

// The usage text followed by the newline of the warning channel.
const char usage[] = "Usage:\n"
                     "    phrasebake [options] ts-files [-phm phm-file]\n"
                     "\n"
                     "Options:\n"
                     "    -help  Display this information and exit.\n"
                     "    -nounfinished\n"
                     "           Do not include unfinished translations.\n"
                     "    -removeidentical\n"
                     "           If the translated text is the same as\n"
                     "           the source text, do not include the message.\n"
                     "    -silent\n"
                     "           Do not explain what is being done.\n"
                     "\n";

// The documented example as a TS file.
const char exampleTs[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.0" language="de">
<context>
    <name>Main</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>Main</source>
        <translation type="unfinished">Start</translation>
    </message>
</context>
<context>
    <name></name>
    <message>
        <source>Open</source>
        <comment>verb</comment>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>Tools</name>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Old</name>
    <message>
        <source>Gone</source>
        <translation type="obsolete">Weg</translation>
    </message>
</context>
</TS>
)";

const char examplePhm[]
    = "a:2:{s:8:\"contexts\";a:2:{i:0;s:4:\"Main\";i:1;s:4:\"Help\";}"
      "s:8:\"messages\";a:2:{"
      "i:-1678041587;a:4:{i:0;N;i:1;s:4:\"Open\";i:2;s:4:\"verb\";i:3;s:7:\"Öffnen\";}"
      "i:-1213230648;a:8:{i:0;i:0;i:1;s:4:\"Help\";i:2;N;i:3;s:5:\"Hilfe\";"
      "i:4;i:1;i:5;s:4:\"Main\";i:6;N;i:7;s:5:\"Start\";}}}";

const char examplePhmWithoutUnfinished[]
    = "a:2:{s:8:\"contexts\";a:1:{i:0;s:4:\"Main\";}"
      "s:8:\"messages\";a:2:{"
      "i:-1678041587;a:4:{i:0;N;i:1;s:4:\"Open\";i:2;s:4:\"verb\";i:3;s:7:\"Öffnen\";}"
      "i:-1213230648;a:4:{i:0;i:0;i:1;s:4:\"Help\";i:2;N;i:3;s:5:\"Hilfe\";}}}";

// A TS file of one context with the given message elements.
QByteArray tsFile(const QByteArray &context, const QByteArray &messages)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
           "<TS version=\"2.0\" language=\"fr\">\n<context>\n    <name>"
        + context + "</name>\n" + messages + "</context>\n</TS>\n";
}

QByteArray finishedMessage(const QByteArray &source, const QByteArray &translation)
{
    return "    <message>\n        <source>" + source + "</source>\n        <translation>"
        + translation + "</translation>\n    </message>\n";
}

// Numerus messages with a long second form: the PHM file holds only the
// first forms (about 220 KB), the compiled file all of them (850 KB).
QByteArray longSecondForms()
{
    QByteArray messages;
    for (int i = 0; i < 3000; ++i) {
        messages += "    <message numerus=\"yes\">\n        <source>Message "
            + QByteArray::number(i) + "</source>\n        <translation><numerusform>N "
            + QByteArray::number(i) + "</numerusform><numerusform>"
            + QByteArray("Nachrichten ").repeated(20) + "</numerusform></translation>\n"
            + "    </message>\n";
    }
    return messages;
}

class Phrasebake : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_directory.isValid()); }

    // Whatever PHM file a test leaves behind must read back in real PHP.
    void TearDown() override
    {
        const QStringList files = QDir(m_directory.path()).entryList({ "*.phm" }, QDir::Files);
        for (const QString &file : files) {
            EXPECT_EQ("checked 0 lookups\n", runPhpCheck(path(file), {}).toStdString())
                << file.toStdString();
        }
    }

    QString path(const QString &name) const { return m_directory.filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    // The files in the directory, sorted, hidden ones included.
    QString listing() const
    {
        return QDir(m_directory.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
            .join(QLatin1Char(' '));
    }

    // Runs phrasebake in the directory; stdoutFile, when given, receives
    // standard output instead of the returned run.
    ProgramRun run(const QStringList &arguments, const QString &stdoutFile = QString()) const
    {
        return runProgram(program(), arguments, stdoutFile);
    }

    ProgramRun runProgram(const QString &program, const QStringList &arguments,
        const QString &stdoutFile = QString()) const
    {
        ProgramRun result;
        if (program.isEmpty()) {
            result.standardError = "PHRASEBAKE is not set; run the test through CTest";
            return result;
        }
        QProcess process;
        process.setWorkingDirectory(m_directory.path());
        if (!stdoutFile.isEmpty())
            process.setStandardOutputFile(stdoutFile);
        process.start(program, arguments);
        if (!process.waitForFinished(60000)) {
            result.standardError = "did not finish: " + process.errorString().toUtf8();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.standardError = process.readAllStandardError();
        result.standardOutput = process.readAllStandardOutput();
        return result;
    }

    static QString program()
    {
        return QProcessEnvironment::systemEnvironment().value(QStringLiteral("PHRASEBAKE"));
    }

private:
    QTemporaryDir m_directory;
};

TEST_F(Phrasebake, CommandLineErrorsPrintUsage)
{
    writeFile("de.ts", exampleTs);
    const struct {
        QStringList arguments;
        int status;
    } rows[] = {
        { {}, 1 },
        { { "-silent" }, 1 },
        { { "de.ts", "-phm" }, 1 },
        { { "-x", "de.ts" }, 1 },
        { { "-" }, 1 },
        { { "de.ts", "-" }, 1 },
        { { "-x", "-help" }, 1 },
        { { "-help", "de.ts" }, 0 },
        { { "de.ts", "-help" }, 0 },
    };
    for (const auto &row : rows) {
        const std::string arguments = row.arguments.join(' ').toStdString();
        const ProgramRun result = run(row.arguments);
        EXPECT_EQ(row.status, result.status) << arguments;
        EXPECT_EQ(usage, result.standardError.toStdString()) << arguments;
        EXPECT_EQ("", result.standardOutput.toStdString()) << arguments;
        EXPECT_EQ("de.ts", listing().toStdString()) << arguments;
    }
}

// --help and -version are conventional extras: the version goes to standard
// output, and a command-line error met first still decides.
TEST_F(Phrasebake, HelpAndVersionOptions)
{
    writeFile("de.ts", exampleTs);
    const std::string version = std::string("phrasebake ") + PHRASE_VERSION + "\n";
    const struct {
        QStringList arguments;
        int status;
        std::string standardError;
        std::string standardOutput;
    } rows[] = {
        { { "--help" }, 0, usage, "" },
        { { "de.ts", "--help" }, 0, usage, "" },
        { { "-version" }, 0, "", version },
        { { "--version", "de.ts" }, 0, "", version },
        { { "-x", "-version" }, 1, usage, "" },
        { { "-help", "-version" }, 0, usage, "" },
    };
    for (const auto &row : rows) {
        const std::string arguments = row.arguments.join(' ').toStdString();
        const ProgramRun result = run(row.arguments);
        EXPECT_EQ(row.status, result.status) << arguments;
        EXPECT_EQ(row.standardError, result.standardError.toStdString()) << arguments;
        EXPECT_EQ(row.standardOutput, result.standardOutput.toStdString()) << arguments;
        EXPECT_EQ("de.ts", listing().toStdString()) << arguments;
    }
}

TEST_F(Phrasebake, PerFileModeWritesDocumentedExample)
{
    writeFile("de.ts", exampleTs);
    writeFile("fr.ts20", tsFile("Main", finishedMessage("Help", "Aide")));
    const ProgramRun result = run({ "de.ts", "fr.ts20" });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("Updating 'de.phm'...\n\n"
              "    Generated 3 translation(s) (2 finished and 1 unfinished)\n\n"
              "    Ignored 1 untranslated source text(s)\n\n"
              "Updating 'fr.phm'...\n\n"
              "    Generated 1 translation(s) (1 finished and 0 unfinished)\n\n",
        result.standardError.toStdString());
    EXPECT_EQ("", result.standardOutput.toStdString());
    EXPECT_EQ(examplePhm, readFile("de.phm").toStdString());
    EXPECT_EQ("a:2:{s:8:\"contexts\";a:1:{i:0;s:4:\"Main\";}s:8:\"messages\";a:1:{"
              "i:-1213230648;a:4:{i:0;i:0;i:1;s:4:\"Help\";i:2;N;i:3;s:4:\"Aide\";}}}",
        readFile("fr.phm").toStdString());
    EXPECT_EQ("de.phm de.ts fr.phm fr.ts20", listing().toStdString());

    EXPECT_EQ("checked 6 lookups\n",
        runPhpCheck(path("de.phm"),
            { { "Main", "Help", std::nullopt, "Hilfe" }, { "Help", "Main", std::nullopt, "Start" },
                { "", "Open", QStringLiteral("verb"), QStringLiteral("Öffnen") },
                { "Tools", "Quit", std::nullopt, "Quit" }, { "Old", "Gone", std::nullopt, "Gone" },
                { "Main", "Help", QStringLiteral("verb"), "Help" } })
            .toStdString());
}

TEST_F(Phrasebake, LeavesOutUnfinishedMessages)
{
    writeFile("de.ts", exampleTs);
    const ProgramRun result = run({ "-nounfinished", "de.ts" });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("Updating 'de.phm'...\n\n"
              "    Generated 2 translation(s) (2 finished and 0 unfinished)\n\n"
              "    Ignored 1 untranslated source text(s)\n\n",
        result.standardError.toStdString());
    EXPECT_EQ(examplePhmWithoutUnfinished, readFile("de.phm").toStdString());
}

// -placeholders: the warning names the TS file and the message's location;
// only what would be written is checked; "error" writes nothing at all.
TEST_F(Phrasebake, PlaceholderCheck)
{
    const QByteArray clean = tsFile("Cart", finishedMessage("Total: %1", "Summe: %1"));
    const QByteArray broken = tsFile("Cart",
        "    <message>\n        <location filename=\"../pages/Cart.php\" line=\"12\"/>\n"
        "        <source>%1 of %2</source>\n        <translation>%2 von</translation>\n"
        "    </message>\n"
        "    <message>\n        <source>%s has %d</source>\n"
        "        <translation type=\"unfinished\">%d hat %s</translation>\n    </message>\n"
        "    <message>\n        <source>Gone %1</source>\n"
        "        <translation type=\"obsolete\">Weg</translation>\n    </message>\n"
            + finishedMessage("Empty %1", "") + finishedMessage("50%% off", "50 % de remise"));
    const std::string locatedWarning
        = "phrasebake warning: fr.ts: ../pages/Cart.php:12: the translation does not keep the "
          "placeholders of its source text\n"
          "    source text: \"%1 of %2\" (placeholders %1 %2)\n"
          "    translation: \"%2 von\" (placeholders %2)\n\n";
    const std::string unfinishedWarning
        = "phrasebake warning: fr.ts: context 'Cart': the translation does not keep the "
          "placeholders of its source text\n"
          "    source text: \"%s has %d\" (placeholders %s %d)\n"
          "    translation: \"%d hat %s\" (placeholders %d %s)\n\n";
    const struct {
        QStringList arguments;
        int status;
        std::string standardError;
        const char *listing;
    } rows[] = {
        { { "-silent", "-placeholders", "warn", "de.ts", "fr.ts" }, 0,
            locatedWarning + unfinishedWarning, "de.phm de.ts fr.phm fr.ts" },
        { { "-silent", "-placeholders", "error", "de.ts", "fr.ts" }, 1,
            locatedWarning + unfinishedWarning
                + "phrasebake error: 2 translation(s) do not keep the placeholders of their "
                  "source texts; nothing is written\n\n",
            "de.ts fr.ts" },
        { { "-silent", "-nounfinished", "-placeholders", "error", "fr.ts", "-phm", "all.phm" }, 1,
            locatedWarning
                + "phrasebake error: 1 translation(s) do not keep the placeholders of their "
                  "source texts; nothing is written\n\n",
            "de.ts fr.ts" },
        { { "-silent", "-placeholders", "error", "de.ts" }, 0, "", "de.phm de.ts fr.ts" },
        // Without the option nothing is checked.
        { { "-silent", "fr.ts" }, 0, "", "de.ts fr.phm fr.ts" },
        { { "-placeholders", "strict", "de.ts" }, 1, usage, "de.ts fr.ts" },
        { { "de.ts", "-placeholders" }, 1, usage, "de.ts fr.ts" },
    };
    for (const auto &row : rows) {
        writeFile("de.ts", clean);
        writeFile("fr.ts", broken);
        for (const QString &name : QStringList { "de.phm", "fr.phm" })
            QFile::remove(path(name));
        const std::string arguments = row.arguments.join(' ').toStdString();
        const ProgramRun result = run(row.arguments);
        EXPECT_EQ(row.status, result.status) << arguments;
        EXPECT_EQ(row.standardError, result.standardError.toStdString()) << arguments;
        EXPECT_EQ(row.listing, listing().toStdString()) << arguments;
    }
}

// The PHM file holds the first form of a plural message; the compiled PHP
// file of -phparray holds every form, so then every form is checked.
TEST_F(Phrasebake, PlaceholderCheckOfPluralForms)
{
    writeFile("fr.ts",
        tsFile("Files",
            "    <message numerus=\"yes\">\n        <source>%n file(s)</source>\n"
            "        <translation>\n            <numerusform>%n fichier</numerusform>\n"
            "            <numerusform>des fichiers</numerusform>\n        </translation>\n"
            "    </message>\n"));
    const ProgramRun firstForm = run({ "-silent", "-placeholders", "error", "fr.ts" });
    EXPECT_EQ(0, firstForm.status);
    EXPECT_EQ("", firstForm.standardError.toStdString());

    QFile::remove(path("fr.phm"));
    const ProgramRun allForms = run({ "-silent", "-phparray", "-placeholders", "error", "fr.ts" });
    EXPECT_EQ(1, allForms.status);
    EXPECT_EQ("phrasebake warning: fr.ts: context 'Files': the translation does not keep the "
              "placeholders of its source text\n"
              "    source text: \"%n file(s)\" (placeholders %n)\n"
              "    translation: \"des fichiers\" (no placeholders)\n\n"
              "phrasebake error: 1 translation(s) do not keep the placeholders of their source "
              "texts; nothing is written\n\n",
        allForms.standardError.toStdString());
    EXPECT_EQ("fr.ts", listing().toStdString());
}

// File names are printed as they are, whatever markers of a format string
// they hold.
TEST_F(Phrasebake, PlaceholderWarningKeepsPercentInNames)
{
    writeFile("50%1.ts",
        tsFile("Shop",
            "    <message>\n        <location filename=\"100%2off.php\" line=\"7\"/>\n"
            "        <source>%1 left</source>\n        <translation>plus que</translation>\n"
            "    </message>\n"));
    const ProgramRun result = run({ "-silent", "-placeholders", "warn", "50%1.ts" });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("phrasebake warning: 50%1.ts: 100%2off.php:7: the translation does not keep the "
              "placeholders of its source text\n"
              "    source text: \"%1 left\" (placeholders %1)\n"
              "    translation: \"plus que\" (no placeholders)\n\n",
        result.standardError.toStdString());
}

TEST_F(Phrasebake, NamesOutputAfterInput)
{
    const QByteArray ts = tsFile("Main", finishedMessage("Help", "Hilfe"));
    const char *inputs[] = { "messages.ts20", "upper.TS", "other.xml", "plain" };
    for (const char *input : inputs)
        writeFile(input, ts);
    const ProgramRun result = run({ "-silent", "messages.ts20", "upper.TS", "other.xml", "plain" });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.standardError.toStdString());
    EXPECT_EQ("messages.phm messages.ts20 other.xml other.xml.phm plain plain.phm upper.TS "
              "upper.TS.phm",
        listing().toStdString());
}

TEST_F(Phrasebake, SilentKeepsLoadWarnings)
{
    writeFile("de.ts",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.0\">\n"
        "<defaultcodec>Bogus</defaultcodec>\n</TS>\n");
    const ProgramRun result = run({ "-silent", "de.ts" });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(
        "No QTextCodec for Bogus available. Using Latin1\n\n", result.standardError.toStdString());
    EXPECT_EQ(
        "a:2:{s:8:\"contexts\";a:0:{}s:8:\"messages\";a:0:{}}", readFile("de.phm").toStdString());
}

TEST_F(Phrasebake, CombinedModeMergesFiles)
{
    // The same message in both files; the first occurrence has no
    // translation and takes the second one's.
    writeFile("a.ts",
        tsFile("Main",
            "    <message>\n        <source>Help</source>\n"
            "        <translation type=\"unfinished\"></translation>\n"
            "    </message>\n"
                + finishedMessage("OK", "OK")));
    writeFile(
        "b.ts", tsFile("Main", finishedMessage("Help", "Hilfe") + finishedMessage("Quit", "Ende")));
    const ProgramRun verbose = run({ "a.ts", "b.ts", "-removeidentical", "-phm", "all.phm" });
    EXPECT_EQ(0, verbose.status);
    EXPECT_EQ("Warning: dropping duplicate messages in 'all.phm':\n"
              "\n* Context: Main\n* Source: Help\n"
              "\n"
              "Updating 'all.phm'...\n\n"
              "Removing translations equal to source text in 'all.phm'...\n\n"
              "    Generated 2 translation(s) (1 finished and 1 unfinished)\n\n",
        verbose.standardError.toStdString());
    EXPECT_EQ("a.ts all.phm b.ts", listing().toStdString());
    // The first Help stays (unfinished) with the translation of the second;
    // OK is dropped as identical.
    EXPECT_EQ("a:2:{s:8:\"contexts\";a:1:{i:0;s:4:\"Main\";}s:8:\"messages\";a:2:{"
              "i:-1213230648;a:4:{i:0;i:0;i:1;s:4:\"Help\";i:2;N;i:3;s:5:\"Hilfe\";}"
              "i:-58582287;a:4:{i:0;i:0;i:1;s:4:\"Quit\";i:2;N;i:3;s:4:\"Ende\";}}}",
        readFile("all.phm").toStdString());

    const ProgramRun silent = run({ "-silent", "a.ts", "b.ts", "-phm", "all.phm" });
    EXPECT_EQ(0, silent.status);
    EXPECT_EQ("Warning: dropping duplicate messages in 'all.phm'\n(try -verbose for more info).\n",
        silent.standardError.toStdString());
}

// The second pass skips arguments equal to the output name, so the save
// would replace a TS file named as the output; the run refuses it instead.
TEST_F(Phrasebake, RefusesOutputNamedAsInput)
{
    const QByteArray ts = tsFile("Main", finishedMessage("Help", "Hilfe"));
    writeFile("de.ts", ts);
    writeFile("fr.ts", ts);
    const ProgramRun result = run({ "fr.ts", "de.ts", "-phm", "de.ts" });
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("phrasebake error: the PHM output 'de.ts' is also given as a TS file\n\n",
        result.standardError.toStdString());
    EXPECT_EQ(ts.toStdString(), readFile("de.ts").toStdString());
    EXPECT_EQ("de.ts fr.ts", listing().toStdString());
}

// The same file under another spelling or through a link is still an input.
TEST_F(Phrasebake, RefusesOutputThatIsAnInputByIdentity)
{
    const QByteArray ts = tsFile("Main", finishedMessage("Help", "Hilfe"));
    writeFile("de.ts", ts);
    writeFile("fr.ts", ts);
    ASSERT_TRUE(QFile::link(path("de.ts"), path("soft.phm")));
    ASSERT_TRUE(QFile::link(path("de.ts"), path("soft.php")));
    ASSERT_EQ(0, ::link(QFile::encodeName(path("de.ts")), QFile::encodeName(path("hard.phm"))));
    ASSERT_EQ(0, ::link(QFile::encodeName(path("fr.ts")), QFile::encodeName(path("de.phm"))));
    struct Row {
        QStringList arguments;
        const char *output;
    };
    const Row rows[] = {
        { { "de.ts", "-phm", "./de.ts" }, "./de.ts" },
        { { "de.ts", "-phm", path("de.ts") }, nullptr },
        { { "de.ts", "-phm", "soft.phm" }, "soft.phm" },
        { { "-phm", "hard.phm", "fr.ts", "de.ts" }, "hard.phm" },
        // One file's PHM name is another input: refused before anything is read.
        { { "de.ts", "fr.ts" }, "de.phm" },
        { { "-phparray", "de.ts", "-phm", "soft" }, "soft.php" },
    };
    for (const Row &row : rows) {
        const ProgramRun result = run(row.arguments);
        const QString output = row.output ? QString(row.output) : path("de.ts");
        EXPECT_EQ(1, result.status) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(
            ("phrasebake error: the PHM output '" + output + "' is also given as a TS file\n\n")
                .toStdString(),
            result.standardError.toStdString())
            << row.arguments.join(' ').toStdString();
        EXPECT_EQ(ts.toStdString(), readFile("de.ts").toStdString());
        EXPECT_EQ(ts.toStdString(), readFile("fr.ts").toStdString());
    }
    EXPECT_EQ("de.phm de.ts fr.ts hard.phm soft.phm soft.php", listing().toStdString());
    for (const char *name : { "soft.phm", "soft.php", "hard.phm", "de.phm" })
        QFile::remove(path(name));
}

// Two TS files with one output would have the second replace the first:
// refused before anything is read or written, naming both inputs. One TS
// file named twice writes the same bytes twice and stays allowed.
TEST_F(Phrasebake, RefusesRepeatedOutputs)
{
    const QByteArray ts = tsFile("Main", finishedMessage("Help", "Hilfe"));
    for (const char *name : { "a.ts", "de.ts", "de.ts11", "fr.ts" })
        writeFile(name, ts);
    ASSERT_TRUE(QFile::link(path("de.phm"), path("fr.phm")));
    const struct {
        QStringList arguments;
        int status;
        const char *standardError;
        const char *listing;
    } rows[] = {
        { { "-silent", "de.ts", "de.ts11" }, 1,
            "phrasebake error: 'de.ts' and 'de.ts11' would both be written to 'de.phm'\n\n",
            "a.ts de.ts de.ts11 fr.phm fr.ts" },
        { { "-silent", "-phparray", "a.ts", "de.ts11", "./de.ts" }, 1,
            "phrasebake error: 'de.ts11' and './de.ts' would both be written to './de.phm'\n\n",
            "a.ts de.ts de.ts11 fr.phm fr.ts" },
        // fr.phm leads to de.phm once that exists.
        { { "-silent", "de.ts" }, 0, "", "a.ts de.phm de.ts de.ts11 fr.phm fr.ts" },
        { { "-silent", "de.ts", "fr.ts" }, 1,
            "phrasebake error: 'de.ts' and 'fr.ts' would both be written to 'fr.phm'\n\n",
            "a.ts de.phm de.ts de.ts11 fr.phm fr.ts" },
        { { "-silent", "de.ts", "de.ts" }, 0, "", "a.ts de.phm de.ts de.ts11 fr.phm fr.ts" },
    };
    for (const auto &row : rows) {
        const std::string arguments = row.arguments.join(' ').toStdString();
        const ProgramRun result = run(row.arguments);
        EXPECT_EQ(row.status, result.status) << arguments;
        EXPECT_EQ(row.standardError, result.standardError.toStdString()) << arguments;
        EXPECT_EQ(row.listing, listing().toStdString()) << arguments;
    }

    // The compiled file of a PHM file that a link makes the same file.
    ASSERT_TRUE(QFile::link(path("de.phm"), path("de.phm.php")));
    const ProgramRun linked = run({ "-silent", "-phparray", "de.ts" });
    EXPECT_EQ(1, linked.status);
    EXPECT_EQ("phrasebake error: the outputs 'de.phm' and 'de.phm.php' are one file\n\n",
        linked.standardError.toStdString());
    QFile::remove(path("fr.phm"));
    QFile::remove(path("de.phm.php"));
}

// One TS file named twice is compiled twice one after the other, on any
// number of threads: the second save finds the first one's bytes and leaves
// the file alone.
TEST_F(Phrasebake, SameTsFileTwiceWritesOnce)
{
    writeFile("de.ts", tsFile("Main", finishedMessage("Help", "Hilfe")));
    ASSERT_EQ(0, run({ "-silent", "de.ts" }).status);
    writeFile("de.ts", tsFile("Main", finishedMessage("Help", "Hilfe!")));
    const ProgramRun result = run({ "-jobs", "4", "de.ts", "./de.ts" });
    EXPECT_EQ(0, result.status);
    const std::string report = "    Generated 1 translation(s) (1 finished and 0 unfinished)\n\n";
    EXPECT_EQ("Updating 'de.phm'...\n\n" + report + "Updating './de.phm'...\n\n" + report,
        result.standardError.toStdString());
    struct stat first;
    ASSERT_EQ(0, ::stat(QFile::encodeName(path("de.phm")), &first));
    ASSERT_EQ(0, run({ "-silent", "de.ts", "de.ts", "de.ts" }).status);
    struct stat again;
    ASSERT_EQ(0, ::stat(QFile::encodeName(path("de.phm")), &again));
    EXPECT_EQ(first.st_ino, again.st_ino);
    EXPECT_EQ("de.phm de.ts", listing().toStdString());
}

// A PHM file given as input has no loader: its load refuses it before
// anything could be written, so it is not taken for its own output.
TEST_F(Phrasebake, PhmFileAsInputHasNoLoader)
{
    writeFile("x.phm", tsFile("Main", finishedMessage("Help", "Hilfe")));
    const QByteArray before = readFile("x.phm");
    for (const QStringList &arguments :
        { QStringList { "x.phm" }, QStringList { "-silent", "-phparray", "x.phm" } }) {
        const ProgramRun result = run(arguments);
        EXPECT_EQ(1, result.status) << arguments.join(' ').toStdString();
        EXPECT_EQ("phrasebake error: No loader for format phm found\n\n",
            result.standardError.toStdString())
            << arguments.join(' ').toStdString();
        EXPECT_EQ(before.toStdString(), readFile("x.phm").toStdString());
        EXPECT_EQ("x.phm", listing().toStdString());
    }
    QFile::remove(path("x.phm")); // not a PHM file for the check on teardown
}

// -check compiles every file and writes none; the status says whether all
// of them compiled, and every failing file is reported.
TEST_F(Phrasebake, CheckWritesNothing)
{
    writeFile("de.ts", exampleTs);
    writeFile("fr.ts",
        tsFile("Main",
            finishedMessage("Help", "Aide") + finishedMessage("%1 of %2", "%2 de")
                + finishedMessage("Help", "Aide")));
    writeFile("bad.ts", "<?xml version=\"1.0\"?>\n<TS version=\"2.0\">\n<foo/>\n</TS>\n");
    const char unchanged[] = "bad.ts de.ts fr.ts";
    const std::string badError = "phrasebake error: Unexpected tag <foo> at bad.ts:3:6\n\n";
    const std::string missingError
        = "phrasebake error: Cannot open missing.ts: No such file or directory\n\n";
    const struct {
        QStringList arguments;
        int status;
        std::string standardError;
    } rows[] = {
        { { "-check", "de.ts" }, 0, "" },
        { { "-check", "-phparray", "-removeidentical", "de.ts", "fr.ts" }, 0,
            "Warning: dropping duplicate messages in 'fr.phm':\n\n* Context: Main\n"
            "* Source: Help\n\n" },
        { { "-check", "-silent", "de.ts", "-phm", "-" }, 0, "" },
        { { "-check", "-silent", "bad.ts", "de.ts", "missing.ts" }, 1, badError + missingError },
        { { "-check", "-silent", "missing.ts", "de.ts", "bad.ts", "-phm", "all.phm" }, 1,
            missingError + badError },
        { { "-check", "-silent", "-placeholders", "error", "fr.ts" }, 1,
            "phrasebake warning: fr.ts: context 'Main': the translation does not keep the "
            "placeholders of its source text\n"
            "    source text: \"%1 of %2\" (placeholders %1 %2)\n"
            "    translation: \"%2 de\" (placeholders %2)\n\n"
            "phrasebake error: 1 translation(s) do not keep the placeholders of their source "
            "texts; nothing is written\n\n" },
        { { "-check", "de.ts", "./de.ts20" }, 1,
            "phrasebake error: 'de.ts' and './de.ts20' would both be written to './de.phm'\n\n" },
    };
    for (const auto &row : rows) {
        const std::string arguments = row.arguments.join(' ').toStdString();
        const ProgramRun result = run(row.arguments);
        EXPECT_EQ(row.status, result.status) << arguments;
        EXPECT_EQ(row.standardError, result.standardError.toStdString()) << arguments;
        EXPECT_EQ("", result.standardOutput.toStdString()) << arguments;
        EXPECT_EQ(unchanged, listing().toStdString()) << arguments;
    }
}

// Per-file mode on several threads: the same files, the same messages in
// the same order, and the same stop at the first failure, for any -jobs.
TEST_F(Phrasebake, JobsGiveTheSameRunForAnyCount)
{
    QStringList inputs;
    for (int i = 0; i < 12; ++i) {
        const QByteArray number = QByteArray::number(i);
        const QString name = QStringLiteral("f%1.ts").arg(i, 2, 10, QLatin1Char('0'));
        // Every file warns: a duplicate message, and every third an unknown
        // codec.
        QByteArray ts = tsFile("Main",
            finishedMessage("Help " + number, "Hilfe " + number)
                + finishedMessage("Help " + number, "Hilfe " + number));
        if (i % 3 == 0)
            ts.replace("<context>", "<defaultcodec>Bogus</defaultcodec>\n<context>");
        writeFile(name, ts);
        inputs.append(name);
    }
    writeFile("bad.ts", "<?xml version=\"1.0\"?>\n<TS version=\"2.0\">\n<foo/>\n</TS>\n");
    QStringList failing = inputs;
    failing.insert(5, QStringLiteral("bad.ts"));

    struct Outcome {
        int status;
        std::string standardError;
        std::string files; // every file of the directory with its bytes
    };
    const auto outcomeOf = [&](const QStringList &arguments) {
        const ProgramRun result = run(arguments);
        Outcome outcome { result.status, result.standardError.toStdString(), {} };
        for (const QString &name : QDir(path(".")).entryList(QDir::Files, QDir::Name)) {
            outcome.files += name.toStdString() + ": " + readFile(name).toStdString() + "\n";
            if (name.endsWith(QLatin1String(".php")) || name.endsWith(QLatin1String(".phm")))
                QFile::remove(path(name));
        }
        return outcome;
    };
    for (const QStringList &run :
        { QStringList { "-phparray" } + inputs, QStringList { "-silent" } + failing }) {
        const Outcome one = outcomeOf(QStringList { "-jobs", "1" } + run);
        for (const QStringList &jobs :
            { QStringList { "-jobs", "2" }, QStringList { "-jobs", "16" }, QStringList() }) {
            const std::string arguments = (jobs + run).join(' ').toStdString();
            const Outcome many = outcomeOf(jobs + run);
            EXPECT_EQ(one.status, many.status) << arguments;
            EXPECT_EQ(one.standardError, many.standardError) << arguments;
            EXPECT_EQ(one.files, many.files) << arguments;
        }
    }
    // The failing run stopped at bad.ts: the PHM files of the five before
    // it and none after.
    const Outcome stopped = outcomeOf(QStringList { "-jobs", "4", "-silent" } + failing);
    EXPECT_EQ(1, stopped.status);
    for (int i = 0; i < 12; ++i) {
        const std::string phm
            = QStringLiteral("f%1.phm: ").arg(i, 2, 10, QLatin1Char('0')).toStdString();
        EXPECT_EQ(i < 5, stopped.files.find(phm) != std::string::npos) << phm;
    }
}

// One large TS file is read on several threads: the same files, warnings
// and status for any -jobs, also when the read fails in the middle of it.
TEST_F(Phrasebake, JobsReadOneLargeFileAlike)
{
    QByteArray contexts;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray number = QByteArray::number(i);
        // Locations that go on from the contexts before, a duplicate message
        // that warns, comments that look like a context, a codec between.
        contexts += "<context>\n    <name>C" + QByteArray::number(i % 40) + "</name>\n"
            + "    <message>\n        <location filename=\"f" + QByteArray::number(i % 3)
            + ".php\" line=\"+" + number + "\"/>\n        <location line=\"-2\"/>\n"
            + "        <source>Text " + QByteArray::number(i % 2000) + "</source>\n"
            + "        <translation>Texte " + number + "</translation>\n    </message>\n"
            + finishedMessage("Help " + number, "Aide") + "</context>\n"
            + (i % 500 == 7 ? "<!-- <context> -->\n" : "")
            + (i == 1500 ? "<defaultcodec>Bogus</defaultcodec>\n" : "");
    }
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                            "<TS version=\"2.0\" language=\"fr\">\n";
    writeFile("large.ts", head + contexts + "</TS>\n");
    const qsizetype middle = contexts.indexOf("<context>", contexts.size() / 2);
    writeFile(
        "broken.ts", head + contexts.left(middle) + "<foo/>" + contexts.mid(middle) + "</TS>\n");

    const auto outcomeOf = [&](const QStringList &arguments) {
        const ProgramRun result = run(arguments);
        std::string outcome
            = std::to_string(result.status) + "\n" + result.standardError.toStdString();
        for (const char *name : { "out.phm", "out.phm.php" }) {
            outcome += std::string("\n") + name + ": " + readFile(name).toStdString();
            QFile::remove(path(name));
        }
        return outcome;
    };
    for (const char *input : { "large.ts", "broken.ts" }) {
        const QStringList run { "-phparray", input, "-phm", "out.phm" };
        const std::string one = outcomeOf(QStringList { "-jobs", "1" } + run);
        for (const QStringList &jobs : { QStringList { "-jobs", "3" }, QStringList() })
            EXPECT_EQ(one, outcomeOf(jobs + run)) << input << " " << jobs.join(' ').toStdString();
    }
}

// A PHM file that would get the same bytes is left alone.
TEST_F(Phrasebake, UnchangedOutputKeepsInodeAndTime)
{
    writeFile("de.ts", exampleTs);
    ASSERT_EQ(0, run({ "-silent", "de.ts" }).status);
    const timespec old[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(0, utimensat(AT_FDCWD, QFile::encodeName(path("de.phm")), old, 0));
    struct stat before;
    ASSERT_EQ(0, ::stat(QFile::encodeName(path("de.phm")), &before));
    const ProgramRun again = run({ "de.ts" });
    EXPECT_EQ(0, again.status);
    EXPECT_EQ("Updating 'de.phm'...\n\n"
              "    Generated 3 translation(s) (2 finished and 1 unfinished)\n\n"
              "    Ignored 1 untranslated source text(s)\n\n",
        again.standardError.toStdString());
    struct stat after;
    ASSERT_EQ(0, ::stat(QFile::encodeName(path("de.phm")), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(examplePhm, readFile("de.phm").toStdString());
}

// Inputs that fail part way, never end, or exhaust memory end the run with
// a message and status 1, not as a shorter file or an abort.
TEST_F(Phrasebake, FailingAndEndlessInputs)
{
    const ProgramRun failing = run({ "-silent", "/proc/self/mem", "-phm", "out.phm" });
    EXPECT_EQ(1, failing.status);
    EXPECT_EQ("phrasebake error: Cannot read /proc/self/mem: Input/output error\n\n",
        failing.standardError.toStdString());

#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address space limit";
#else
    const ProgramRun endless = runProgram("/bin/sh",
        { "-c", "ulimit -v 400000; exec \"$0\" \"$@\"", program(), "/dev/zero", "-phm",
            "out.phm" });
    EXPECT_EQ(1, endless.status);
    EXPECT_EQ("phrasebake error: out of memory\n", endless.standardError.toStdString());
    EXPECT_EQ("", listing().toStdString());
#endif
}

TEST_F(Phrasebake, WritesStandardOutputForDash)
{
    writeFile("de.ts", exampleTs);
    const ProgramRun result = run({ "de.ts", "-phm", "-" });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("Updating '-'...\n\n"
              "    Generated 3 translation(s) (2 finished and 1 unfinished)\n\n"
              "    Ignored 1 untranslated source text(s)\n\n",
        result.standardError.toStdString());
    EXPECT_EQ(examplePhm, result.standardOutput.toStdString());
    EXPECT_EQ("de.ts", listing().toStdString());
    writeFile("stdout.phm", result.standardOutput); // checked with PHP on teardown
}

TEST_F(Phrasebake, StopsAtFirstFailingLoad)
{
    writeFile("a.ts", tsFile("Main", finishedMessage("Help", "Hilfe")));
    writeFile("b.ts", "<?xml version=\"1.0\"?>\n<TS version=\"2.0\">\n<foo/>\n</TS>\n");
    writeFile("c.ts", tsFile("Main", finishedMessage("Help", "Aide")));
    const struct {
        const char *name;
        QStringList arguments;
        const char *expectedStderr;
        const char *expectedListing;
    } rows[] = {
        { "second of three fails to parse", { "-silent", "a.ts", "b.ts", "c.ts" },
            "phrasebake error: Unexpected tag <foo> at b.ts:3:6\n\n", "a.phm a.ts b.ts c.ts" },
        { "missing file", { "-silent", "missing.ts", "a.ts" },
            "phrasebake error: Cannot open missing.ts: No such file or directory\n\n",
            "a.phm a.ts b.ts c.ts" },
        { "combined mode saves nothing", { "-silent", "c.ts", "b.ts", "-phm", "all.phm" },
            "phrasebake error: Unexpected tag <foo> at b.ts:3:6\n\n", "a.phm a.ts b.ts c.ts" },
        { "first -phm value read as a missing TS file",
            { "-silent", "-phm", "out.phm", "-phm", "all.phm", "c.ts" },
            "phrasebake error: Cannot open out.phm: No such file or directory\n\n",
            "a.phm a.ts b.ts c.ts" },
        { "first -phm value read as an existing PHM file",
            { "-silent", "-phm", "a.phm", "-phm", "all.phm", "c.ts" },
            "phrasebake error: No loader for format phm found\n\n", "a.phm a.ts b.ts c.ts" },
    };
    for (const auto &row : rows) {
        const ProgramRun result = run(row.arguments);
        EXPECT_EQ(1, result.status) << row.name;
        EXPECT_EQ(row.expectedStderr, result.standardError.toStdString()) << row.name;
        EXPECT_EQ(row.expectedListing, listing().toStdString()) << row.name;
    }
}

TEST_F(Phrasebake, ReportsSaveFailures)
{
    writeFile("de.ts", tsFile("Main", finishedMessage("Help", "Hilfe")));
    const struct {
        const char *name;
        QStringList arguments;
        QString stdoutFile;
        const char *expectedStderr;
    } rows[] = {
        { "missing directory", { "-silent", "de.ts", "-phm", "missing/all.phm" }, QString(),
            "phrasebake error: cannot save 'missing/all.phm': "
            "Cannot create missing/all.phm: No such file or directory\n\n" },
        // The report of the PHM file comes only after a save that wrote it.
        { "missing directory, verbose", { "de.ts", "-phm", "nodir/x.phm" }, QString(),
            "Updating 'nodir/x.phm'...\n\n"
            "phrasebake error: cannot save 'nodir/x.phm': "
            "Cannot create nodir/x.phm: No such file or directory\n\n" },
        { "full device", { "-silent", "de.ts", "-phm", "/dev/full" }, QString(),
            "phrasebake error: cannot save '/dev/full': "
            "Cannot write /dev/full: No space left on device\n\n" },
        { "full standard output", { "-silent", "de.ts", "-phm", "-" }, QStringLiteral("/dev/full"),
            "phrasebake error: cannot save '-': Cannot write stdout: No space left on device\n\n" },
    };
    for (const auto &row : rows) {
        const ProgramRun result = run(row.arguments, row.stdoutFile);
        EXPECT_EQ(1, result.status) << row.name;
        EXPECT_EQ(row.expectedStderr, result.standardError.toStdString()) << row.name;
        EXPECT_EQ("de.ts", listing().toStdString()) << row.name;
    }
}

TEST_F(Phrasebake, ReadOnlyDirectory)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    ASSERT_TRUE(QDir(path(".")).mkdir("locked"));
    writeFile("locked/de.ts", tsFile("Main", finishedMessage("Help", "Hilfe")));
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const ProgramRun result = run({ "-silent", "locked/de.ts" });
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("phrasebake error: cannot save 'locked/de.phm': "
              "Cannot create locked/de.phm: Permission denied\n\n",
        result.standardError.toStdString());
    EXPECT_FALSE(QFile::exists(path("locked/de.phm")));
}

// A write that fails in the middle of the file (here through the file size
// limit, which works for root too) leaves an earlier PHM file as it was.
TEST_F(Phrasebake, FailedWriteKeepsEarlierFile)
{
    writeFile("de.ts", tsFile("Main", finishedMessage("Help", "Hilfe")));
    ASSERT_EQ(0, run({ "-silent", "de.ts" }).status);
    const QByteArray earlier = readFile("de.phm");

    QByteArray messages;
    for (int i = 0; i < 3000; ++i)
        messages += finishedMessage(
            "Message " + QByteArray::number(i), "Nachricht " + QByteArray::number(i));
    writeFile("de.ts", tsFile("Main", messages));
    // The shell ignores SIGXFSZ, so the limit shows as a failing write.
    const ProgramRun result = runProgram("/bin/sh",
        { "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"", program(), "-silent", "de.ts" });
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("phrasebake error: cannot save 'de.phm': Cannot write de.phm: File too large\n\n",
        result.standardError.toStdString());
    EXPECT_EQ(earlier.toStdString(), readFile("de.phm").toStdString());
    EXPECT_EQ("de.phm de.ts", listing().toStdString());
}

// The compiled PHP file of the documented example.
const std::string examplePhpArray
    = "<?php // Compiled translations, written by phrasebake -phparray. Do not edit.\n"
      "return ['version' => 1, 'language' => 'de', 'plural' => 'en',\n"
      "'counts' => '10"
    + std::string(998, '1')
    + "',\n'messages' => [\n"
      "'Main' => [\n'Help' => 'Hilfe',\n],\n"
      "'Help' => [\n'Main' => 'Start',\n],\n"
      "'' => [\n'Open' => ['verb' => '\xc3\x96"
      "ffnen'],\n],\n"
      "],\n'plurals' => [\n]];\n";

TEST_F(Phrasebake, PhpArrayBesidePhmFiles)
{
    writeFile("de.ts", exampleTs);
    writeFile("fr.ts20", tsFile("Main", finishedMessage("Help", "Aide")));
    const ProgramRun perFile = run({ "-phparray", "de.ts", "fr.ts20" });
    EXPECT_EQ(0, perFile.status);
    // The report and the PHM files are those of a run without the option.
    EXPECT_EQ("Updating 'de.phm'...\n\n"
              "    Generated 3 translation(s) (2 finished and 1 unfinished)\n\n"
              "    Ignored 1 untranslated source text(s)\n\n"
              "Updating 'fr.phm'...\n\n"
              "    Generated 1 translation(s) (1 finished and 0 unfinished)\n\n",
        perFile.standardError.toStdString());
    EXPECT_EQ(examplePhm, readFile("de.phm").toStdString());
    EXPECT_EQ(examplePhpArray, readFile("de.phm.php").toStdString());
    EXPECT_EQ("de.phm de.phm.php de.ts fr.phm fr.phm.php fr.ts20", listing().toStdString());

    const ProgramRun combined
        = run({ "-silent", "-nounfinished", "de.ts", "-phparray", "-phm", "all.phm" });
    EXPECT_EQ(0, combined.status);
    EXPECT_EQ("", combined.standardError.toStdString());
    EXPECT_EQ(examplePhmWithoutUnfinished, readFile("all.phm").toStdString());
    EXPECT_EQ("<?php // Compiled translations, written by phrasebake -phparray. Do not edit.\n"
              "return ['version' => 1, 'language' => 'de', 'plural' => 'en',\n"
              "'counts' => '10"
            + std::string(998, '1')
            + "',\n'messages' => [\n"
              "'Main' => [\n'Help' => 'Hilfe',\n],\n"
              "'' => [\n'Open' => ['verb' => '\xc3\x96"
              "ffnen'],\n],\n"
              "],\n'plurals' => [\n]];\n",
        readFile("all.phm.php").toStdString());
}

TEST_F(Phrasebake, PhpArraySaveFailures)
{
    writeFile("de.ts", tsFile("Main", finishedMessage("Help", "Hilfe")));
    ASSERT_TRUE(QDir(path(".")).mkdir("de.phm.php"));
    const ProgramRun blocked = run({ "-silent", "-phparray", "de.ts" });
    EXPECT_EQ(1, blocked.status);
    EXPECT_EQ("phrasebake error: cannot save 'de.phm.php': "
              "Cannot create de.phm.php: Is a directory\n\n",
        blocked.standardError.toStdString());
    ASSERT_TRUE(QDir(path(".")).rmdir("de.phm.php"));

    // Standard output has no name to put the compiled file beside.
    const ProgramRun toStdout = run({ "-silent", "-phparray", "de.ts", "-phm", "-" });
    EXPECT_EQ(1, toStdout.status);
    EXPECT_EQ("phrasebake error: -phparray needs a PHM file name, not standard output\n\n",
        toStdout.standardError.toStdString());
    EXPECT_EQ("", toStdout.standardOutput.toStdString());
    EXPECT_FALSE(QFile::exists(path("-.php")));

    // A write that fails in the middle keeps the earlier compiled file.
    ASSERT_EQ(0, run({ "-silent", "-phparray", "de.ts" }).status);
    const QByteArray earlier = readFile("de.phm.php");
    writeFile("de.ts", tsFile("Main", longSecondForms()));
    // Files up to 1000 blocks of 512 bytes: room for the PHM file only.
    const ProgramRun result = runProgram("/bin/sh",
        { "-c", "trap '' XFSZ; ulimit -f 1000; exec \"$0\" \"$@\"", program(), "-silent",
            "-phparray", "de.ts" });
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("phrasebake error: cannot save 'de.phm.php': Cannot write de.phm.php: File too "
              "large\n\n",
        result.standardError.toStdString());
    EXPECT_EQ(earlier.toStdString(), readFile("de.phm.php").toStdString());
    EXPECT_EQ("de.phm de.phm.php de.ts", listing().toStdString());
}

// Production loads the compiled file, so a PHM file must never change
// without it: both are complete beside their targets before either is
// replaced, and a compiled file that cannot be written leaves both old.
TEST_F(Phrasebake, PhpArrayFailureKeepsBothFilesOld)
{
    writeFile("de.ts", tsFile("Main", finishedMessage("Help", "Hilfe")));
    ASSERT_EQ(0, run({ "-silent", "-phparray", "de.ts" }).status);
    const QByteArray earlierPhm = readFile("de.phm");
    const QByteArray earlierPhp = readFile("de.phm.php");
    writeFile("de.ts", tsFile("Main", longSecondForms()));
    // Files up to 1000 blocks of 512 bytes: room for the PHM file only.
    const ProgramRun result = runProgram("/bin/sh",
        { "-c", "trap '' XFSZ; ulimit -f 1000; exec \"$0\" \"$@\"", program(), "-phparray",
            "de.ts" });
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("Updating 'de.phm'...\n\n"
              "phrasebake error: cannot save 'de.phm.php': Cannot write de.phm.php: File too "
              "large\n\n",
        result.standardError.toStdString());
    EXPECT_EQ(earlierPhm.toStdString(), readFile("de.phm").toStdString());
    EXPECT_EQ(earlierPhp.toStdString(), readFile("de.phm.php").toStdString());
    EXPECT_EQ("de.phm de.phm.php de.ts", listing().toStdString());
}

// Real PHP on a file compiled from TS: multibyte texts, empty contexts and
// comments, plural messages and colliding hashes.
TEST_F(Phrasebake, PhpReadsCompiledFile)
{
    writeFile("rich.ts", R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.0" language="ru">
<context>
    <name></name>
    <message>
        <source>naïve &amp; "quoted"; {braces}</source>
        <translation>наивный &amp; «в кавычках»; {скобки}</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>verb</comment>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation></translation>
    </message>
</context>
<context>
    <name>Menü</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n файл</numerusform>
            <numerusform>%n файла</numerusform>
            <numerusform>%n файлов</numerusform>
        </translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Бета 😀</translation>
    </message>
</context>
<context>
    <name>Beta</name>
    <message>
        <source>Menü</source>
        <translation>Меню</translation>
    </message>
</context>
</TS>
)");
    const ProgramRun result = run({ "-silent", "rich.ts" });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.standardError.toStdString());
    const QString menu = QStringLiteral("Menü");
    EXPECT_EQ("checked 9 lookups\n",
        runPhpCheck(path("rich.phm"),
            { { "", QStringLiteral("naïve & \"quoted\"; {braces}"), std::nullopt,
                  QStringLiteral("наивный & «в кавычках»; {скобки}") },
                { "", "Open", QStringLiteral("verb"), QStringLiteral("Открыть") },
                { "", "Open", std::nullopt, "Open" }, { "", "Empty", std::nullopt, "Empty" },
                { menu, "%n file(s)", std::nullopt, QStringLiteral("%n файл") },
                { menu, "Beta", std::nullopt, QStringLiteral("Бета 😀") },
                { "Beta", menu, std::nullopt, QStringLiteral("Меню") },
                { "App\\" + menu, "Beta", std::nullopt, QStringLiteral("Бета 😀"), true },
                { "Beta", "Unknown", std::nullopt, "Unknown" } })
            .toStdString());
}

} // namespace
