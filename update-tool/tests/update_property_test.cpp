// SPDX-License-Identifier: Apache-2.0
// Properties of whole phrasegrab runs, checked on the real program: no
// translation is ever lost, whatever happens to the sources between runs;
// calls that share a line keep their own translations; and a rerun without
// source changes leaves the TS file as it is. A PO file gets the same merge.
#include "catalog/message_catalog.h"
#include "tests/support/catalog_dump.h"
#include "tests/support/program_tree.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMultiHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

class UpdateProperties : public ProgramTreeTest {
protected:
    UpdateProperties()
        : ProgramTreeTest("PHRASEGRAB")
    {
    }

    MessageCatalog load(const QString &relative)
    {
        MessageCatalog catalog;
        CatalogIoOptions options;
        EXPECT_TRUE(catalog.load(path(relative), options, QStringLiteral("auto")))
            << options.diagnosticText().toStdString();
        return catalog;
    }

    // What a translator does: every open message gets a translation made
    // of its text and is marked finished.
    void translateAll(const QString &relative)
    {
        MessageCatalog catalog = load(relative);
        for (int i = 0; i < catalog.messageCount(); ++i) {
            CatalogMessage message = catalog.messageAt(i);
            if (message.type() == MessageState::Obsolete)
                continue;
            if (!message.hasTranslation())
                message.setTranslation(QStringLiteral("T(") + message.sourceText() + u')');
            message.setType(MessageState::Finished);
            catalog.replaceMessage(i, message);
        }
        CatalogIoOptions options;
        ASSERT_TRUE(catalog.save(path(relative), options, QStringLiteral("auto")))
            << options.diagnosticText().toStdString();
    }
};

// Every translated message of the old file is in the new one with the same
// context, comment and translations: under its own source text, or under a
// new one with its text as the old source text. Empty when nothing is lost,
// else the messages that are.
QString lostTranslations(const MessageCatalog &before, const MessageCatalog &after)
{
    QMultiHash<QString, const CatalogMessage *> byText;
    auto key = [](const CatalogMessage &m, const QString &text) {
        return m.context() + QChar(0) + m.comment() + QChar(0) + text;
    };
    for (const CatalogMessage &message : after.messages()) {
        byText.insert(key(message, message.sourceText()), &message);
        if (!message.oldSourceText().isEmpty())
            byText.insert(key(message, message.oldSourceText()), &message);
    }
    QString lost;
    for (const CatalogMessage &message : before.messages()) {
        if (!message.hasTranslation())
            continue;
        bool found = false;
        const QString wanted = key(message, message.sourceText());
        for (auto it = byText.constFind(wanted); it != byText.cend() && it.key() == wanted; ++it)
            found = found || (*it)->translations() == message.translations();
        if (!found)
            lost += dumpMessage(message) + u'\n';
    }
    return lost;
}

// Random edits of a source tree of the kind real work brings: one
// character changed in a text, a number changed, a call deleted or added,
// two calls brought onto one line, a file moved or renamed.
class SourceEditor {
public:
    SourceEditor(const QString &root, unsigned seed)
        : m_root(root)
        , m_engine(seed)
    {
    }

    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_engine); }

    // One edit; a short description of it.
    QString edit()
    {
        QStringList files;
        QDirIterator it(
            m_root, { QStringLiteral("*.php") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        if (files.isEmpty())
            return QString();
        const QString file = files.at(below(int(files.size())));
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        QString text = QString::fromUtf8(in.readAll());
        in.close();
        QStringList lines = text.split(u'\n');
        const QString name = QDir(m_root).relativeFilePath(file);

        static const QRegularExpression call(QStringLiteral(R"(tr\((['"])([^'"\\]*)\1)"));
        QList<int> callLines;
        for (int i = 0; i < lines.size(); ++i) {
            if (call.match(lines.at(i)).hasMatch())
                callLines.append(i);
        }
        const int kind = below(7);
        if (kind == 5 || callLines.isEmpty()) {
            // Moved to another folder, or renamed; a template moves alone.
            const QString target = below(2) == 0
                ? m_root + QStringLiteral("/moved/") + QFileInfo(file).fileName()
                : QFileInfo(file).absolutePath() + QStringLiteral("/renamed%1_").arg(below(100))
                    + QFileInfo(file).fileName();
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (QFileInfo::exists(target) || !QFile::rename(file, target))
                return QString();
            return QStringLiteral("move ") + name;
        }
        const int line = callLines.at(below(int(callLines.size())));
        QString description;
        switch (kind) {
        case 0: { // one character of a text
            const QRegularExpressionMatch match = call.match(lines.at(line));
            const QString old = match.captured(2);
            if (old.isEmpty())
                return QString();
            QString changed = old;
            changed[below(int(changed.size()))] = QChar(u'a' + below(26));
            lines[line].replace(match.capturedStart(2), old.size(), changed);
            description = QStringLiteral("change text %1 to %2").arg(old, changed);
            break;
        }
        case 1: { // a number in a text
            const QRegularExpressionMatch match = call.match(lines.at(line));
            QString changed = match.captured(2);
            static const QRegularExpression digits(QStringLiteral("[0-9]+"));
            if (changed.contains(digits))
                changed.replace(digits, QString::number(below(100)));
            else
                changed += QStringLiteral(" %1").arg(below(10));
            lines[line].replace(match.capturedStart(2), match.capturedLength(2), changed);
            description = QStringLiteral("number in ") + match.captured(2);
            break;
        }
        case 2: // a call deleted
            description = QStringLiteral("delete ") + lines.at(line).trimmed();
            lines.removeAt(line);
            break;
        case 3: { // a call added: the line once more with a new text, above or below
            QString added = lines.at(line);
            const QRegularExpressionMatch match = call.match(added);
            added.replace(match.capturedStart(2), match.capturedLength(2),
                match.captured(2) + QStringLiteral(" more"));
            lines.insert(line + below(2), added);
            description = QStringLiteral("add ") + added.trimmed();
            break;
        }
        case 4: // two calls on one line
            if (line + 1 >= lines.size())
                return QString();
            lines[line] += u' ' + lines.at(line + 1).trimmed();
            lines.removeAt(line + 1);
            description = QStringLiteral("join after ") + lines.at(line).trimmed();
            break;
        default: // an empty line above: every later call moves down
            lines.insert(line, QString());
            description = QStringLiteral("shift ") + name;
            break;
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        out.write(lines.join(u'\n').toUtf8());
        return name + QStringLiteral(": ") + description;
    }

private:
    QString m_root;
    std::mt19937 m_engine;
};

// A generated tree: a few classes with calls, some two to a line, some with
// a comment, some with numbers, some in templates.
void writeGeneratedTree(const QString &root, unsigned seed)
{
    std::mt19937 engine(seed);
    auto below
        = [&engine](int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine); };
    static const char *const words[]
        = { "Save", "Open", "Close", "file", "files", "Menu", "item", "items", "Delete", "Cancel",
              "Remove", "Create", "Graph(s)", "page", "%1 of %2", "Page 3", "Version 2" };
    auto text = [&] {
        QString result;
        const int count = 1 + below(3);
        for (int i = 0; i < count; ++i)
            result += (i ? QStringLiteral(" ") : QString()) + QLatin1String(words[below(17)]);
        return result;
    };
    auto call = [&] {
        return below(4) == 0 ? QStringLiteral("tr('%1', '%2')").arg(text(), QStringLiteral("note"))
                             : QStringLiteral("tr(\"%1\")").arg(text());
    };
    const int files = 2 + below(3);
    for (int f = 0; f < files; ++f) {
        QString php = QStringLiteral("<?php\nclass Page%1 {\n    function show() {\n").arg(f);
        const int lines = 3 + below(8);
        for (int l = 0; l < lines; ++l) {
            php += QStringLiteral("        echo ") + call();
            if (below(3) == 0)
                php += QStringLiteral(" . ' | ' . ") + call();
            php += QStringLiteral(";\n");
        }
        php += QStringLiteral("    }\n}\n");
        const QString base = root + QStringLiteral("/module%1/page%2").arg(f % 2).arg(f);
        QDir().mkpath(QFileInfo(base).absolutePath());
        QFile file(base + QStringLiteral(".php"));
        if (file.open(QIODevice::WriteOnly))
            file.write(php.toUtf8());
        if (below(2) == 0) {
            QFile page(base + QStringLiteral(".html.php"));
            if (page.open(QIODevice::WriteOnly))
                page.write(QStringLiteral("<p><?= %1 ?></p>\n<p><?= %2 ?> <?= %3 ?></p>\n")
                               .arg(call(), call(), call())
                               .toUtf8());
        }
    }
}

TEST_F(UpdateProperties, NothingIsLostWhateverTheSourcesDo)
{
    const QString examples = QString::fromLocal8Bit(qgetenv("PHRASE_EXAMPLES"));
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const QString tree = QStringLiteral("tree%1").arg(seed);
        const QString source = path(tree + QStringLiteral("/src"));
        const bool shop = seed % 2 == 0 && !examples.isEmpty();
        if (shop) {
            const QString from = examples + QStringLiteral("/shop");
            QDirIterator it(
                from, { QStringLiteral("*.php") }, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                QFile original(file);
                ASSERT_TRUE(original.open(QIODevice::ReadOnly));
                writeFile(tree + QStringLiteral("/src/") + QDir(from).relativeFilePath(file),
                    original.readAll());
            }
        } else {
            writeGeneratedTree(source, seed);
        }
        // A PO file beside the TS file gets the same merge in the same runs.
        const QString ts = tree + QStringLiteral("/ts/de.ts");
        const QString po = tree + QStringLiteral("/ts/de.po");
        const QStringList files = { ts, po };
        QDir().mkpath(path(tree + QStringLiteral("/ts")));
        ASSERT_EQ(run({ "-silent", source, "-ts", path(ts), path(po) }).status, 0) << seed;
        for (const QString &file : files)
            translateAll(file);

        SourceEditor editor(source, seed);
        QStringList history;
        for (int round = 0; round < 4; ++round) {
            const int edits = 1 + editor.below(3);
            for (int i = 0; i < edits; ++i)
                history.append(editor.edit());
            const bool dropObsolete = editor.below(4) == 0;
            QList<MessageCatalog> before;
            for (const QString &file : files)
                before.append(load(file));
            QStringList arguments = { "-silent", source, "-ts", path(ts), path(po) };
            if (dropObsolete)
                arguments.prepend(QStringLiteral("-no-obsolete"));
            const RunResult result = run(arguments);
            ASSERT_EQ(result.status, 0) << result.errorText;
            for (qsizetype f = 0; f < files.size(); ++f) {
                const MessageCatalog after = load(files.at(f));
                if (!dropObsolete) {
                    EXPECT_EQ(lostTranslations(before.at(f), after), QString())
                        << files.at(f).toStdString() << " seed " << seed << " round " << round
                        << "\n"
                        << history.join(u'\n').toStdString();
                }
            }
            EXPECT_EQ(dumpMessages(load(po)), dumpMessages(load(ts)))
                << "seed " << seed << " round " << round << "\n"
                << history.join(u'\n').toStdString();
            // Every text of the sources is in the file after one run.
            const QByteArray again = readFile(ts);
            const QByteArray poAgain = readFile(po);
            ASSERT_EQ(run({ "-silent", source, "-ts", path(ts), path(po) }).status, 0);
            EXPECT_EQ(readFile(ts), again) << "seed " << seed << " round " << round << "\n"
                                           << history.join(u'\n').toStdString();
            EXPECT_EQ(readFile(po), poAgain) << "seed " << seed << " round " << round;
            for (const QString &file : files)
                translateAll(file);
        }
    }
}

// Calls sharing a line, as phrasegrab meets them in real sources: after one
// run on the edited sources the unchanged calls keep their translations, an
// edited one keeps its old translation for review, every text is in the file,
// and another run changes nothing.
TEST_F(UpdateProperties, CallsSharingALine)
{
    const struct {
        const char *name;
        const char *before;
        const char *after;
        const char *expected;
    } rows[] = {
        { "similar neighbour", "echo $new ? tr('Create Menu') : tr('Save Menu');\n",
            "echo $new ? tr('Create Menu') : tr('Save Meenu');\n",
            "M|Create Menu||finished|[T(Create Menu)]|../src/m.php:3\n"
            "M|Save Meenu||unfinished|[T(Save Menu)]|../src/m.php:3 old=Save Menu\n" },
        { "dissimilar neighbour", "echo tr('Cancel') . ' | ' . tr('Delete Graph(s)');\n",
            "echo tr('Cancel') . ' | ' . tr('Delete Graphs');\n",
            "M|Cancel||finished|[T(Cancel)]|../src/m.php:3\n"
            "M|Delete Graphs||unfinished|[T(Delete Graph(s))]|../src/m.php:3 old=Delete "
            "Graph(s)\n" },
        { "similar call inserted above", "echo tr(\"Remove item\");\n",
            "echo tr(\"Remove items\");\necho tr(\"Remove item\");\n",
            "M|Remove items||unfinished|[]|../src/m.php:3\n"
            "M|Remove item||finished|[T(Remove item)]|../src/m.php:4\n" },
    };
    for (const auto &row : rows) {
        const QString ts = QStringLiteral("%1/ts/de.ts").arg(QLatin1String(row.name));
        const QString php = QStringLiteral("%1/src/m.php").arg(QLatin1String(row.name));
        const QString source = path(QStringLiteral("%1/src").arg(QLatin1String(row.name)));
        const QByteArray head = "<?php\nclass M {\n";
        writeFile(php, head + row.before + "}\n");
        QDir().mkpath(QFileInfo(path(ts)).absolutePath());
        const QStringList arguments
            = { "-silent", "-locations", "absolute", source, "-ts", path(ts) };
        ASSERT_EQ(run(arguments).status, 0) << row.name;
        translateAll(ts);
        writeFile(php, head + row.after + "}\n");
        ASSERT_EQ(run(arguments).status, 0) << row.name;
        EXPECT_EQ(dumpMessages(load(ts)), QString::fromUtf8(row.expected)) << row.name;
        const QByteArray once = readFile(ts);
        ASSERT_EQ(run(arguments).status, 0) << row.name;
        EXPECT_EQ(readFile(ts), once) << row.name;
    }
}

// TS 1.1 files start with ISO-8859-1; a text that codec cannot carry is
// kept as UTF-8, so the translation survives and a rerun changes nothing.
TEST_F(UpdateProperties, Version11FileKeepsTextsItsCodecCannotCarry)
{
    const QString text = QString::fromUtf8(
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x80\x94 \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe2\x82\xac");
    writeFile(QStringLiteral("src/a.php"), "<?php echo tr('" + text.toUtf8() + "');\n");
    const QStringList arguments = { "-silent", "src", "-ts", "de.ts11" };
    ASSERT_EQ(run(arguments).status, 0);
    translateAll(QStringLiteral("de.ts11"));
    const QByteArray translated = readFile(QStringLiteral("de.ts11"));
    ASSERT_EQ(run(arguments).status, 0);
    EXPECT_EQ(readFile(QStringLiteral("de.ts11")), translated);
    EXPECT_EQ(dumpMessages(load(QStringLiteral("de.ts11"))),
        QStringLiteral("|%1||finished|[T(%1)]|src/a.php:1 utf8\n").arg(text));
}

// A control character in a context and U+0000 in a text go into the file as
// byte elements: the update writes it with status 0, the next run reads it
// and changes nothing, and a translation added in between is kept.
TEST_F(UpdateProperties, ControlCharactersAndNulReadBack)
{
    writeFile(QStringLiteral("src/a.php"),
        "<?php echo translate(\"C\\x0fN\", \"E\");\necho tr(\"a\\0b\");\n");
    const QStringList arguments = { "-silent", "src", "-ts", "de.ts" };
    RunResult result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.errorText;
    EXPECT_EQ(result.errorText, "");
    const QByteArray written = readFile(QStringLiteral("de.ts"));
    EXPECT_TRUE(written.contains("<name>C<byte value=\"xf\"/>N</name>")) << written.toStdString();
    EXPECT_TRUE(written.contains("<source>a<byte value=\"x0\"/>b</source>"))
        << written.toStdString();
    result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.errorText;
    EXPECT_EQ(readFile(QStringLiteral("de.ts")), written);

    translateAll(QStringLiteral("de.ts"));
    const QByteArray translated = readFile(QStringLiteral("de.ts"));
    ASSERT_NE(translated, written);
    result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.errorText;
    EXPECT_EQ(readFile(QStringLiteral("de.ts")).toStdString(), translated.toStdString());
    const QString nulText = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(dumpMessages(load(QStringLiteral("de.ts"))),
        QStringLiteral(
            "|%1||finished|[T(%1)]|src/a.php:2\nC\u000fN|E||finished|[T(E)]|src/a.php:1\n")
            .arg(nulText));
}

} // namespace
