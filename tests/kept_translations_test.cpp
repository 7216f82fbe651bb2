// SPDX-License-Identifier: Apache-2.0
// Slips that used to cost translations without a word, run with the real
// programs on small trees: a forgotten source path, a language only the
// file name gives, an -exclude after the source path, a TS file holding a
// message twice, two TS files compiled to one PHM name, names that are not
// valid UTF-8 or that a TS file cannot hold. Each row gives the files, one run, its status and
// standard error word for word, and what each file holds afterwards (as a catalogue dump).
#include "catalog/message_catalog.h"
#include "tests/support/catalog_dump.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

// Drives the two programs through a table of rows, each in a fresh directory. A row's files are
// written by their bytes, the files it will check are dumped, the program runs with its standard
// error captured, and then the status, the error text and fresh dumps are compared with the row.
// The fixture's helpers share the current tree in m_root, so startTree must come before write,
// dump and run. The dumps marked as unchanged have to be taken after the files are written and
// before the program runs.
extern char **environ;

namespace {

// Must stay above hallo: objects in one source file are initialised from top to bottom, and hallo
// is built by a call to tsFile, which reads this.
const QByteArray tsHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n";

// A TS file of one context "A" holding the given messages.
QByteArray tsFile(const QByteArray &languageAttributes, const QByteArray &messages)
{
    // The attributes follow the version directly, so they bring their own leading space, as in '
    // language="de"'; an empty value gives a file that names no language.
    return tsHead + "<TS version=\"2.0\"" + languageAttributes
        + ">\n<context>\n    <name>A</name>\n" + messages + "</context>\n</TS>\n";
}

QByteArray message(const QByteArray &location, const QByteArray &source, const QByteArray &text)
{
    // The texts go in as they are, without XML escaping, so callers must pass none of the
    // characters that need it. The translation has no type attribute, which the dumps show as
    // finished.
    return "    <message>\n        <location filename=\"" + location + "\" line=\"1\"/>\n"
        + "        <source>" + source + "</source>\n        <translation>" + text
        + "</translation>\n    </message>\n";
}

// A German file with one finished message, shared by the rows that need a translation which could
// be lost.
const QByteArray hallo = tsFile(" language=\"de\"", message("src/a.php", "Hi", "Hallo"));

// Files are named by their bytes, so that a name need not be valid UTF-8.
using Files = std::vector<std::pair<QByteArray, QByteArray>>;

// What one run of a program left behind for the row to check.
struct Outcome {
    // Stays -1 when the pipe or the start fails or a signal ends the child, so it matches neither
    // 0 nor 1, the statuses the rows expect.
    int status = -1;
    std::string errorText;
};

class KeptTranslations : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no row works without a directory.
    void SetUp() override { ASSERT_TRUE(m_directory.isValid()); }

    // QDir cannot remove names that are not valid UTF-8; nftw goes by bytes.
    void TearDown() override
    {
        ::nftw(
            QFile::encodeName(m_directory.path()).constData(),
            [](const char *name, const struct stat *, int, struct FTW *) { return ::remove(name); },
            16, FTW_DEPTH | FTW_PHYS);
    }

    // Each row works in a tree of its own.
    void startTree(int number)
    {
        // Kept as bytes, so that a file name which is not valid UTF-8 can be appended without a
        // conversion.
        m_root = QFile::encodeName(m_directory.path()) + "/row" + QByteArray::number(number);
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(m_root)));
    }

    void write(const QByteArray &relative, const QByteArray &content)
    {
        // Only the last part of the name may hold bytes that are not UTF-8, because the
        // directories before it are made through QString.
        const QByteArray full = m_root + '/' + relative;
        // For "src/vendor/v.php" the last slash is at 10, so "src/vendor" is made first; "de.ts"
        // gives -1 and needs no directory beyond the tree.
        const qsizetype slash = relative.lastIndexOf('/');
        if (slash > 0)
            QDir().mkpath(QFile::decodeName(m_root + '/' + relative.left(slash)));
        // The system call takes the bytes of the name unchanged, where a QFile would need them as
        // a QString.
        const int descriptor = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(descriptor, 0) << full.constData();
        // The leading colons matter: the plain name would find this member function instead of the
        // system call. A short write counts as a failure too.
        ASSERT_EQ(::write(descriptor, content.constData(), size_t(content.size())),
            ssize_t(content.size()));
        ::close(descriptor);
    }

    // The file's bytes, or "<missing>".
    QByteArray readRaw(const QByteArray &relative) const
    {
        const int descriptor = ::open((m_root + '/' + relative).constData(), O_RDONLY);
        // A file that cannot be opened for whatever reason reads as missing, and dump and the rows
        // compare with this same text.
        if (descriptor < 0)
            return "<missing>";
        QByteArray bytes;
        char buffer[4096];
        ssize_t got;
        // Zero at the end of the file and -1 on an error both end the loop.
        while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        ::close(descriptor);
        return bytes;
    }

    // The TS file read back as attributes and messages, or "<missing>".
    std::string dump(const QByteArray &relative) const
    {
        // Asked first, so that an absent file gives the marker the rows expect and not a load
        // failure.
        if (readRaw(relative) == "<missing>")
            return "<missing>";
        MessageCatalog catalog;
        CatalogIoOptions options;
        // A name that is not valid UTF-8 does not survive decodeName, so the dump says little
        // about such a file; the test's comparison of raw bytes covers it.
        if (!catalog.load(
                QFile::decodeName(m_root + '/' + relative), options, QStringLiteral("auto")))
            return "load failed: " + options.diagnosticText().toStdString();
        // The attributes take the first line and the messages follow, so a catalogue without
        // messages ends right after the first newline, as in the row that starts fr.ts.
        return (dumpAttributes(catalog) + QLatin1Char('\n') + dumpMessages(catalog)).toStdString();
    }

    // Runs the program in the tree with the arguments as bytes.
    Outcome run(const char *program, const std::vector<QByteArray> &arguments) const
    {
        Outcome outcome;
        int errorPipe[2];
        // Returns the default outcome, whose status of -1 fails the row.
        if (::pipe(errorPipe) != 0)
            return outcome;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output is thrown away, so only standard error reaches the comparison.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // The actions run in the order they are added, so the pipe's write end must be copied to
        // descriptor 2 before it is closed below.
        posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
        posix_spawn_file_actions_addclose(&actions, errorPipe[0]);
        posix_spawn_file_actions_addclose(&actions, errorPipe[1]);
        // The tree is the working directory: the programs print names relative to it.
        const QByteArray changeDirectory = "cd \"$0\" && exec \"$@\"";
        // The shell takes the word after the command as $0, here the tree, and the rest as $@, the
        // program and its arguments. Thanks to exec the status waited for is the program's own,
        // and if cd fails the program is not started.
        std::vector<QByteArray> words { "sh", "-c", changeDirectory, m_root, program };
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        argv.reserve(words.size() + 1);
        // Taken by reference, so the pointers lead into the strings held by words; that vector
        // must stay alive and unchanged until the child is started.
        for (QByteArray &word : words)
            argv.push_back(word.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        pid_t child = 0;
        // Returns an error number instead of setting errno; when it is not zero there is no child
        // to wait for.
        const int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(errorPipe[1]);
        char buffer[4096];
        ssize_t got;
        // The pipe is emptied before waitpid, since a child with more to say than the pipe holds
        // would block and never exit. The end is seen only because the parent has closed its own
        // write end.
        while ((got = ::read(errorPipe[0], buffer, sizeof buffer)) > 0)
            outcome.errorText.append(buffer, size_t(got));
        ::close(errorPipe[0]);
        int status = 0;
        // Only a normal exit sets the status.
        if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
            outcome.status = WEXITSTATUS(status);
        return outcome;
    }

    QTemporaryDir m_directory;
    // The tree of the current row, as an absolute path without a trailing slash; set by startTree.
    QByteArray m_root;
};

// The paths of the built programs come from the build as macros; the arrays give the rows short
// names for them.
const char grab[] = PHRASEGRAB_PROGRAM;
const char bake[] = PHRASEBAKE_PROGRAM;

TEST_F(KeptTranslations, SlipsKeepEveryTranslation)
{
    // Stands in a row's after list for the dump taken before the run, and also asks for a
    // comparison byte by byte.
    const std::string unchanged = "<unchanged>";
    const struct {
        // Printed with each failed check, as the rows share the same code below.
        const char *what;
        Files files;
        const char *program;
        std::vector<QByteArray> arguments;
        int status;
        // Compared whole, so the blank line that ends many messages is part of it.
        std::string errorText;
        std::vector<std::pair<QByteArray, std::string>> after; // file, dump or <unchanged>
    } rows[] = {
        { "no source path: a file with messages is left alone", { { "de.ts", hallo } }, grab,
            { "-ts", "de.ts" }, 1,
            "phrasegrab error: 'de.ts' was left as it is: no source path was given, so every "
            "message in it would become obsolete.\n\n",
            { { "de.ts", unchanged } } },
        { "no source path, -no-obsolete: still left alone", { { "de.ts", hallo } }, grab,
            { "-silent", "-no-obsolete", "-ts", "de.ts" }, 1,
            "phrasegrab error: 'de.ts' was left as it is: no source path was given, so every "
            "message in it would become obsolete.\n\n",
            { { "de.ts", unchanged } } },
        { "no source path: a new file is started", {}, grab, { "-silent", "-ts", "fr.ts" }, 0, "",
            { { "fr.ts", "target=fr source= codec=ISO-8859-1 locations=0 extras={}\n" } } },
        { "language from the name", { { "src/a.php", "<?php tr('Hi');\n" } }, grab,
            { "-silent", "src", "-ts", "de.ts", "shop_de.ts", "shop-pt_BR.ts", "fr_CA.ts11",
                "index.ts", "data.ts" },
            0, "",
            { { "de.ts",
                  "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
                  "|Hi||unfinished|[]|src/a.php:1\n" },
                { "shop_de.ts",
                    "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
                    "|Hi||unfinished|[]|src/a.php:1\n" },
                { "shop-pt_BR.ts",
                    "target=pt_BR source= codec=ISO-8859-1 locations=2 extras={}\n"
                    "|Hi||unfinished|[]|src/a.php:1\n" },
                { "fr_CA.ts11",
                    "target=fr_CA source= codec=ISO-8859-1 locations=2 extras={}\n"
                    "|Hi||unfinished|[]|src/a.php:1\n" },
                { "index.ts",
                    "target= source= codec=ISO-8859-1 locations=2 extras={}\n"
                    "|Hi||unfinished|[]|src/a.php:1\n" },
                { "data.ts",
                    "target= source= codec=ISO-8859-1 locations=2 extras={}\n"
                    "|Hi||unfinished|[]|src/a.php:1\n" } } },
        { "a file without a language takes the option's",
            { { "src/a.php", "<?php class A { function f() { tr('Hi'); } }\n" },
                { "x.ts", tsFile("", message("src/a.php", "Hi", "Hallo")) } },
            grab, { "-silent", "src", "-target-language", "de", "-ts", "x.ts" }, 0, "",
            { { "x.ts",
                "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
                "A|Hi||finished|[Hallo]|src/a.php:1\n" } } },
        { "a file without a language takes its name's",
            { { "src/a.php", "<?php class A { function f() { tr('Hi'); } }\n" },
                { "it.ts", tsFile("", message("src/a.php", "Hi", "Ciao")) } },
            grab, { "-silent", "src", "-ts", "it.ts" }, 0, "",
            { { "it.ts",
                "target=it source= codec=ISO-8859-1 locations=2 extras={}\n"
                "A|Hi||finished|[Ciao]|src/a.php:1\n" } } },
        { "a file naming a language keeps it",
            { { "src/a.php", "<?php class A { function f() { tr('Hi'); } }\n" },
                { "de.ts", hallo } },
            grab, { "-silent", "src", "-target-language", "fr", "-ts", "de.ts" }, 0,
            "phrasegrab warning: Specified target language 'fr' disagrees with existing file's "
            "language 'de'. Ignoring.\n",
            { { "de.ts",
                "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
                "A|Hi||finished|[Hallo]|src/a.php:1\n" } } },
        { "-exclude after the source path is not entered",
            { { "src/a.php", "<?php tr('A');\n" }, { "src/vendor/v.php", "<?php tr('V');\n" },
                { "src/vendor/b\xE9.php", "<?php tr('B');\n" } },
            grab, { "-silent", "-no-obsolete", "src", "-exclude", "vendor", "-ts", "a.ts" }, 0, "",
            { { "a.ts",
                "target= source= codec=ISO-8859-1 locations=2 extras={}\n"
                "|A||unfinished|[]|src/a.php:1\n" } } },
        { "-silent after the source path leaves the scanning line",
            { { "src/a.php", "<?php tr('A');\n" } }, grab, { "src", "-silent", "-ts", "a.ts" }, 0,
            "Scanning directory 'src'...\n",
            { { "a.ts",
                "target= source= codec=ISO-8859-1 locations=2 extras={}\n"
                "|A||unfinished|[]|src/a.php:1\n" } } },
        { "a duplicate's other translation is named",
            { { "src/a.php", "<?php class A { function f() { tr('Hi'); } }\n" },
                { "de.ts",
                    tsFile(" language=\"de\"",
                        message("src/a.php", "Hi", "Hallo")
                            + message("src/old.php", "Hi", "Servus")) } },
            grab, { "-silent", "src", "-ts", "de.ts" }, 0,
            "phrasegrab warning: 'de.ts' holds the message 'Hi' (context 'A', src/old.php:1) "
            "twice with different translations; dropped 'Servus', kept 'Hallo'.\n\n",
            { { "de.ts",
                "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
                "A|Hi||finished|[Hallo]|src/a.php:1\n" } } },
        { "two TS files with one PHM name are refused",
            { { "de.ts", hallo }, { "de.ts11", hallo } }, bake, { "de.ts", "de.ts11" }, 1,
            "phrasebake error: 'de.ts' and 'de.ts11' would both be written to 'de.phm'\n\n",
            { { "de.phm", "<missing>" } } },
        { "a TS file name that is not UTF-8 is refused",
            { { "src/a.php", "<?php tr('A');\n" }, { "de\xFF.ts", hallo } }, grab,
            { "src", "-ts", "de\xFF.ts" }, 1,
            "phrasegrab error: the argument 'de\xEF\xBF\xBD.ts' is not valid UTF-8, so it cannot "
            "name a file exactly\n\n",
            { { "de\xFF.ts", unchanged }, { "de\xEF\xBF\xBD.ts", "<missing>" } } },
        { "phrasebake refuses it too", { { "de\xFF.ts", hallo } }, bake, { "de\xFF.ts" }, 1,
            "phrasebake error: the argument 'de\xEF\xBF\xBD.ts' is not valid UTF-8, so it cannot "
            "name a file exactly\n\n",
            { { "de\xFF.phm", "<missing>" }, { "de\xEF\xBF\xBD.phm", "<missing>" } } },
        { "a source name a TS file cannot hold stops only its own messages",
            { { "src/a.php", "<?php class A { function f() { tr('A'); } }\n" },
                { "src/b.php", "<?php class A { function f() { tr('B'); } }\n" },
                { "src/c\x01trl.php", "<?php class A { function f() { tr('C'); } }\n" },
                { "de.ts", tsFile(" language=\"de\"", message("src/a.php", "A", "Ah")) } },
            grab, { "-silent", "-no-obsolete", "src", "-ts", "de.ts" }, 1,
            "phrasegrab warning: 'src/c\\x01trl.php' is not read: its name holds U+0001, which a "
            "TS file cannot hold; the messages of this file are kept.\n\n"
            "phrasegrab error: Not every source could be read; obsolete messages are kept.\n\n",
            { { "de.ts",
                "target=de source= codec=ISO-8859-1 locations=2 extras={}\n"
                "A|A||finished|[Ah]|src/a.php:1\nA|B||unfinished|[]|src/b.php:1\n" } } },
    };
    // Raised before use, so the trees are row1, row2 and so on, and nothing a row leaves behind is
    // seen by the next.
    int number = 0;
    for (const auto &row : rows) {
        startTree(++number);
        // Filled in the order of row.after, so the same index fits both lists below.
        std::vector<std::pair<QByteArray, std::string>> before;
        for (const auto &file : row.files)
            write(file.first, file.second);
        for (const auto &file : row.after)
            before.emplace_back(file.first, dump(file.first));
        const Outcome outcome = run(row.program, row.arguments);
        // These checks do not stop the test, so one failed row still lets the later ones run.
        EXPECT_EQ(outcome.status, row.status) << row.what;
        EXPECT_EQ(outcome.errorText, row.errorText) << row.what;
        for (size_t i = 0; i < row.after.size(); ++i) {
            // For "<unchanged>" the dump from before the run is expected, otherwise the text
            // written in the row.
            const std::string &expected
                = row.after[i].second == unchanged ? before[i].second : row.after[i].second;
            EXPECT_EQ(dump(row.after[i].first), expected)
                << row.what << ": " << row.after[i].first.constData();
            // Equal dumps are not enough here: a file written anew with the same messages but
            // another layout would pass them, so the bytes are compared as well.
            if (row.after[i].second == unchanged) {
                const QByteArray original = [&] {
                    for (const auto &file : row.files) {
                        if (file.first == row.after[i].first)
                            return file.second;
                    }
                    // Reached only if a row marks a file as unchanged without listing it in files.
                    // A missing file then fails the comparison, as "<missing>" is not empty.
                    return QByteArray();
                }();
                EXPECT_EQ(readRaw(row.after[i].first), original) << row.what;
            }
        }
    }
}

} // namespace
