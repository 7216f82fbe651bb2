// SPDX-License-Identifier: Apache-2.0
// The scan on many threads gives what it gives on one: generated source
// trees, written twice with their names created in opposite orders (so that
// directories list in other orders), are scanned by the real program with
// one, two and every core; the TS files must be byte-identical and standard
// error the same, warnings and their order included. So must the update of
// a large existing TS file, whose reading works on several threads too.
#include "tests/support/program_tree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// The pieces of the generated files: calls, calls that warn, comments,
// classes and noise.
const char *const pieces[] = {
    "tr('Save');\n",
    "tr(\"Open %1\", 'menu');\n",
    "translate('Shop', 'Save');\n",
    "$this->tr('Items', null, $n);\n",
    "//: a note\n",
    "tr(\"Hi $name\");\n",
    "tr('a' . $b);\n",
    "tr(\"Caf\\u{e9} \\xC3\\xA9\");\n",
    "tr(\"bad \\xE9\");\n",
    "class Page {\n",
    "}\n",
    "echo 1 + 2; // tr('commented')\n",
    "?><p><?= tr('In HTML') ?></p><?php\n",
    "\n",
};

using Tree = std::vector<std::pair<QString, QByteArray>>;

Tree generatedTree(unsigned seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    Tree tree;
    std::set<QString> names;
    const int fileCount = 20 + pick(40);
    for (int f = 0; f < fileCount; ++f) {
        QString name;
        for (int depth = pick(4); depth > 0; --depth)
            name += QStringLiteral("d%1/").arg(pick(4));
        name += QStringLiteral("f%1").arg(pick(30));
        name += pick(4) == 0 ? QStringLiteral(".html.php") : QStringLiteral(".php");
        if (!names.insert(name).second)
            continue; // each name once, so that the order of writing does not matter
        QByteArray content = "<?php\n";
        for (int piece = pick(25); piece > 0; --piece)
            content += pieces[pick(int(std::size(pieces)))];
        if (pick(10) == 0)
            content += pick(2) ? "tr('unterminated" : "/* open";
        tree.emplace_back(name, content);
    }
    return tree;
}

class ParallelScan : public ProgramTreeTest {
protected:
    ParallelScan()
        : ProgramTreeTest("PHRASEGRAB")
    {
    }

    // The TS file and standard error (with the tree's path as ROOT) of a
    // run over the tree in the directory named top.
    std::pair<QByteArray, std::string> scan(const QString &top, const QStringList &jobs)
    {
        const QString tsFile = top + QStringLiteral("/out.ts");
        QFile::remove(path(tsFile));
        const RunResult result = run(QStringList { top + QStringLiteral("/src") } + jobs
            + QStringList { QStringLiteral("-ts"), tsFile });
        EXPECT_EQ(result.status, 0) << result.errorText;
        QString errors = QString::fromStdString(result.errorText);
        errors.replace(path(top), QStringLiteral("ROOT"));
        errors.replace(top, QStringLiteral("ROOT"));
        return { readFile(tsFile), errors.toStdString() };
    }
};

} // namespace

TEST_F(ParallelScan, SameResultForEveryThreadCountAndListingOrder)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const Tree tree = generatedTree(seed);
        const QString forward = QStringLiteral("forward%1").arg(seed);
        const QString backward = QStringLiteral("backward%1").arg(seed);
        for (const auto &[name, content] : tree)
            writeFile(forward + QStringLiteral("/src/") + name, content);
        for (auto it = tree.rbegin(); it != tree.rend(); ++it)
            writeFile(backward + QStringLiteral("/src/") + it->first, it->second);

        const auto expected = scan(forward, { QStringLiteral("-jobs"), QStringLiteral("1") });
        ASSERT_NE(expected.first, QByteArray("<missing>"));
        EXPECT_NE(expected.second.find("not valid UTF-8"), std::string::npos);
        for (const QString &top : { forward, backward }) {
            for (const QStringList &jobs :
                { QStringList { QStringLiteral("-jobs"), QStringLiteral("1") },
                    QStringList { QStringLiteral("-jobs"), QStringLiteral("2") }, QStringList() }) {
                SCOPED_TRACE(qPrintable(top + QLatin1Char(' ') + jobs.join(QLatin1Char(' '))));
                const auto result = scan(top, jobs);
                EXPECT_EQ(result.first.toStdString(), expected.first.toStdString());
                EXPECT_EQ(result.second, expected.second);
            }
        }
    }
}

// An existing TS file of thousands of messages, whose names the reading
// makes absolute in parts on several threads, is updated to the same bytes
// on any number of them. The messages of a file share one name string, and
// each file's texts occur in a file far off in the TS file as well, so that
// several parts let go of the same names.
TEST_F(ParallelScan, ExistingTsFileGivesTheSameOnEveryThreadCount)
{
    for (int file = 0; file < 40; ++file) {
        QByteArray content = "<?php\n";
        for (int call = 0; call < 100; ++call)
            content += "tr('Text " + QByteArray::number(file * 100 + call) + "');\n";
        for (int call = 0; call < 100; call += 2)
            content += "tr('Text " + QByteArray::number((file + 13) % 40 * 100 + call) + "');\n";
        writeFile(QStringLiteral("existing/src/d%1/f%2.php").arg(file % 4).arg(file), content);
    }
    const QString source = QStringLiteral("existing/src");
    const QString first = QStringLiteral("existing/first.ts");
    ASSERT_EQ(run({ source, QStringLiteral("-ts"), first }).status, 0);
    const QByteArray written = readFile(first);
    writeFile(first, QByteArray(written).replace("Text 1", "Text one"));
    QByteArray expected;
    for (const QStringList &jobs : { QStringList { QStringLiteral("-jobs"), QStringLiteral("1") },
             QStringList { QStringLiteral("-jobs"), QStringLiteral("2") }, QStringList() }) {
        SCOPED_TRACE(qPrintable(jobs.join(QLatin1Char(' '))));
        const QString tsFile = QStringLiteral("existing/update.ts");
        writeFile(tsFile, readFile(first));
        const RunResult result
            = run(QStringList { source } + jobs + QStringList { QStringLiteral("-ts"), tsFile });
        EXPECT_EQ(result.status, 0) << result.errorText;
        if (expected.isEmpty())
            expected = readFile(tsFile);
        EXPECT_EQ(readFile(tsFile).toStdString(), expected.toStdString());
    }
    EXPECT_NE(expected, readFile(first));
}
