// SPDX-License-Identifier: Apache-2.0
// One phrasegrab run over many TS files on several threads: every file gets
// the bytes, and standard error the text and order, of a run on one thread,
// failing files and files with warnings among them.
#include "tests/support/program_tree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const char tsHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n";

class ManyTsFiles : public ProgramTreeTest {
protected:
    ManyTsFiles()
        : ProgramTreeTest("PHRASEGRAB")
    {
    }

    // The sources and the TS files as they are before every run.
    void writeTree()
    {
        for (int i = 0; i < 12; ++i) {
            writeFile(QStringLiteral("src/page%1.php").arg(i),
                QStringLiteral("<?php\nclass Page%1 {\n    function show() {\n"
                               "        echo tr('Title %1');\n        echo tr('Save');\n"
                               "        echo translate('Menu', 'Item %1 of 12');\n    }\n}\n")
                    .arg(i)
                    .toUtf8());
        }
        // A translated file whose texts changed, with a duplicate that loses
        // its translation and a language that disagrees with the command line.
        writeFile(QStringLiteral("de.ts"),
            QByteArray(tsHead)
                + "<TS version=\"2.0\" language=\"de\">\n<context>\n<name>Page3</name>\n"
                  "<message><source>Title 2</source><translation>Titel 2</translation>"
                  "</message>\n"
                  "<message><source>Save</source><translation>Sichern</translation></message>\n"
                  "<message><source>Save</source><translation>Speichern</translation>"
                  "</message>\n"
                  "</context>\n</TS>\n");
        writeFile(
            QStringLiteral("broken.ts"), QByteArray(tsHead) + "<TS version=\"2.0\">\n<bogus/>");
        writeFile(QStringLiteral("old.ts11"),
            QByteArray(tsHead)
                + "<TS version=\"1.1\">\n<context>\n<name>Gone</name>\n"
                  "<message><source>Old</source><translation>Alt</translation></message>\n"
                  "</context>\n</TS>\n");
        writeFile(QStringLiteral("compiled.phm"), "a:0:{}");
        for (const char *name : { "fr.ts", "ru.ts", "pt_BR.ts", "it.ts", "nl.ts", "pl.ts" })
            QFile::remove(path(QString::fromLatin1(name)));
    }

    struct Outcome {
        RunResult result;
        std::vector<QByteArray> files;
    };

    Outcome runWith(const QString &jobs)
    {
        writeTree();
        const QStringList tsFiles = { "de.ts", "fr.ts", "broken.ts", "ru.ts", "old.ts11",
            "pt_BR.ts", "compiled.phm", "it.ts", "nl.ts", "pl.ts" };
        QStringList arguments = { "src", "-target-language", "en", "-jobs", jobs, "-ts" };
        arguments += tsFiles;
        Outcome outcome;
        outcome.result = run(arguments);
        for (const QString &file : tsFiles)
            outcome.files.push_back(readFile(file));
        return outcome;
    }
};

} // namespace

TEST_F(ManyTsFiles, EveryThreadCountGivesTheOneThreadRun)
{
    const Outcome one = runWith(QStringLiteral("1"));
    EXPECT_EQ(one.result.status, 1);
    // The failures and warnings of the files are there, in the order of
    // their names.
    const std::string &text = one.result.errorText;
    const size_t dropped = text.find("twice with different translations");
    const size_t broken = text.find("broken.ts");
    const size_t phm = text.find("No loader for format phm found");
    ASSERT_NE(dropped, std::string::npos) << text;
    ASSERT_NE(broken, std::string::npos) << text;
    ASSERT_NE(phm, std::string::npos) << text;
    EXPECT_LT(broken, phm);
    EXPECT_LT(phm, dropped);
    EXPECT_NE(one.files.at(0).indexOf("Sichern"), -1);

    for (const char *jobs : { "2", "3", "16" }) {
        const Outcome many = runWith(QString::fromLatin1(jobs));
        EXPECT_EQ(many.result.status, one.result.status) << jobs;
        EXPECT_EQ(many.result.errorText, one.result.errorText) << jobs;
        ASSERT_EQ(many.files.size(), one.files.size());
        for (size_t i = 0; i < one.files.size(); ++i)
            EXPECT_EQ(many.files.at(i), one.files.at(i)) << jobs << " file " << i;
    }
}
