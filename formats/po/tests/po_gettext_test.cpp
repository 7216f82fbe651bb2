// SPDX-License-Identifier: Apache-2.0
// The PO files we write, checked by independent readers: GNU gettext's
// msgfmt --check, msgcat and msgmerge, and Translate Toolkit's PO parser; and
// the files gettext's own tools write (xgettext, msginit, msgen, msgmerge
// with fuzzy, previous and obsolete entries), read and written back without
// loss as gettext itself compares them.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/plural_rules.h"
#include "formats/po/po_mapping.h"
#include "formats/po/tests/po_sample_catalogues.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one external tool. The status keeps its -1 when the tool could not be started, ran out
// of time or crashed, so a check for status 0 catches these cases as well as an error exit.
struct ToolRun {
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

// Starts the program without a shell, so the arguments need no quoting. A non-empty directory
// becomes the tool's working directory, against which it resolves relative file names.
ToolRun runTool(const char *program, const QStringList &arguments, const QString &directory = {})
{
    QProcess process;
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.start(QString::fromLocal8Bit(program), arguments);
    ToolRun run;
    // waitForFinished also returns false when the program could not be started; the limit is two
    // minutes. On this return output and errors stay empty, and the destructor of QProcess kills a
    // tool that is still running.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    // The marker tells a file that cannot be opened from an empty one and shows up in the output
    // of a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// "auto" leaves the format to the file name, so the suffix .po or .pot given by the caller decides
// between translations and a template. A failure is reported here with its diagnostics; the result
// lets the caller stop the test with ASSERT_TRUE.
bool save(const MessageCatalog &catalog, const QString &fileName)
{
    CatalogIoOptions options;
    const bool ok = catalog.save(fileName, options, QStringLiteral("auto"));
    EXPECT_TRUE(ok) << options.diagnosticText().toStdString();
    return ok;
}

MessageCatalog load(const QString &fileName)
{
    MessageCatalog catalog;
    CatalogIoOptions options;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
    // failed load the caller goes on with whatever the catalogue holds.
    EXPECT_TRUE(catalog.load(fileName, options, QStringLiteral("auto")))
        << options.diagnosticText().toStdString();
    return catalog;
}

// The catalogues the reference tests write: generated ones whose texts
// msgfmt --check accepts, and one that holds every field.
QList<MessageCatalog> referenceCatalogues()
{
    // The catalogue with every field takes index 0, so the index i that the tests print on failure
    // is also the seed of a generated catalogue (1 to 40).
    QList<MessageCatalog> catalogues { everyFieldCatalogue() };
    for (unsigned seed = 1; seed <= 40; ++seed)
        catalogues.append(generatedCatalogue(seed, true));
    return catalogues;
}

// Our file as msgcat writes it: msgcat puts the obsolete entries last and
// drops those whose first msgstr is empty.
QByteArray asMsgcatWritesIt(const QByteArray &file)
{
    QList<QByteArray> current;
    QList<QByteArray> obsolete;
    // The marker byte replaces only the second newline, so an entry keeps the end of its last
    // line: "A\n\nB\n" becomes "A\n" and "B\n". The copy is needed because replace() changes the
    // array in place.
    const QList<QByteArray> entries = QByteArray(file).replace("\n\n", "\n\x01").split('\x01');
    for (const QByteArray &entry : entries) {
        // The space after msgid keeps "#~ msgid_plural" from matching. The second test is for an
        // entry that begins with its msgid line and so has no newline before it.
        if (!entry.contains("\n#~ msgid ") && !entry.startsWith("#~ msgid ")) {
            current.append(entry);
            continue;
        }
        // indexOf gives -1 for the form that is absent, so qMax picks the one that was found, or
        // -1 when the first msgstr has text on its own line.
        const qsizetype first
            = qMax(entry.indexOf("#~ msgstr \"\"\n"), entry.indexOf("#~ msgstr[0] \"\"\n"));
        const qsizetype next = entry.indexOf('\n', first) + 1;
        // An empty string on the keyword line may also open a text laid out over several lines,
        // which then goes on with a line starting #~ and a quote. Such an entry stays; "#~
        // msgstr[0] \"\"" followed by "#~ msgstr[1] \"x\"" is dropped, since its first form really
        // is empty.
        if (first < 0 || entry.mid(next).startsWith("#~ \""))
            obsolete.append(entry);
    }
    QByteArray result;
    // Both groups keep their order from the file. The empty line taken out by the split is put
    // back between entries, but not after the last one.
    for (const QByteArray &entry : current + obsolete) {
        if (!result.isEmpty() && !result.endsWith("\n\n"))
            result += '\n';
        result += entry;
    }
    return result;
}

TEST(PoGettext, GettextToolsAcceptWhatWeWrite)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QList<MessageCatalog> catalogues = referenceCatalogues();
    for (qsizetype i = 0; i < catalogues.size(); ++i) {
        const QString po = directory.filePath(QStringLiteral("f%1.po").arg(i));
        const QString pot = directory.filePath(QStringLiteral("f%1.pot").arg(i));
        ASSERT_TRUE(save(catalogues.at(i), po));
        // The same catalogue as a template serves as the reference file for msgmerge below.
        ASSERT_TRUE(save(catalogues.at(i), pot));
        const QByteArray ours = fileBytes(po);

        const ToolRun check = runTool(MSGFMT, { "--check", "-o", "/dev/null", po });
        EXPECT_EQ(check.status, 0) << i << "\n" << check.errors.toStdString() << ours.toStdString();

        // Our writer does not wrap lines, so msgcat must not either, or the byte comparison would
        // fail on long texts.
        const ToolRun cat = runTool(MSGCAT, { "--no-wrap", po });
        EXPECT_EQ(cat.status, 0) << i << "\n" << cat.errors.toStdString();
        EXPECT_EQ(cat.output.toStdString(), asMsgcatWritesIt(ours).toStdString()) << i;

        const QString merged = directory.filePath(QStringLiteral("m%1.po").arg(i));
        const ToolRun merge
            = runTool(MSGMERGE, { "--quiet", "--no-wrap", "--previous", "-o", merged, po, pot });
        EXPECT_EQ(merge.status, 0) << i << "\n" << merge.errors.toStdString();
        // An exact match keeps the entry as it was: every translation stays.
        const MessageCatalog before = load(po);
        const MessageCatalog after = load(merged);
        for (const CatalogMessage &message : before.messages()) {
            // The template was written without obsolete entries, so msgmerge has no exact match
            // for these.
            if (message.type() == MessageState::Obsolete)
                continue;
            const int index = after.indexOf(message);
            ASSERT_GE(index, 0) << i << " " << message.sourceText().toStdString();
            EXPECT_EQ(after.messageAt(index).translations(), message.translations()) << i;
        }
    }
}

// What the plain comment lines carry of a comment, as the mapping says:
// nothing when the comment went into an annotation.
QString visibleComment(const QString &comment, bool translator)
{
    // Splitting first keeps the line breaks themselves from counting as control characters. One
    // unsuitable line empties the whole result, because the comment moves into an annotation as a
    // whole: "a\tb" gives an empty string, "a\nb" stays.
    for (const QString &line : comment.split(QLatin1Char('\n'))) {
        if (translator && line.startsWith(QLatin1String(PoAnnotationPrefix)))
            return QString();
        for (const QChar character : line) {
            if (character.unicode() < 0x20)
                return QString();
        }
    }
    return comment;
}

// A missing key or a value that is no array gives an empty list, and an item that is no string
// gives an empty string.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const auto &item : value.toArray())
        list.append(item.toString());
    return list;
}

TEST(PoGettext, TranslateToolkitReadsEveryField)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QList<MessageCatalog> catalogues = referenceCatalogues();
    for (qsizetype i = 0; i < catalogues.size(); ++i) {
        const QString po = directory.filePath(QStringLiteral("f%1.po").arg(i));
        ASSERT_TRUE(save(catalogues.at(i), po));
        const ToolRun dump = runTool(PYTHON, { QStringLiteral(TT_DUMP_SCRIPT), po });
        ASSERT_EQ(dump.status, 0) << dump.errors.toStdString();
        const QJsonArray entries = QJsonDocument::fromJson(dump.output).array();
        // The expected values come from the file read back, not from the catalogue that was saved:
        // the writer groups entries by context and leaves out obsolete ones without a translation,
        // so only the reloaded order and count can match the dump index by index.
        const MessageCatalog written = load(po);
        ASSERT_EQ(entries.size(), written.messageCount()) << i;
        for (int m = 0; m < written.messageCount(); ++m) {
            const CatalogMessage &message = written.messageAt(m);
            const QJsonObject entry = entries.at(m).toObject();
            const std::string where = std::to_string(i) + " " + message.sourceText().toStdString();
            EXPECT_EQ(entry.value("context").toString(),
                poMessageContext(message.context(), message.comment()))
                << where;
            // One item for a plain message, two for a plural one: msgid, then msgid_plural, which
            // repeats the source text when the catalogue has no plural source of its own.
            QStringList source { message.sourceText() };
            if (message.isPlural()) {
                const QLatin1String key(PluralSourceExtraKey);
                source.append(
                    message.extras().contains(key) ? message.extra(key) : message.sourceText());
            }
            EXPECT_EQ(strings(entry.value("source")), source) << where;
            // A message without translations is still written with an empty msgstr, which the
            // parser reports as one empty string.
            QStringList target = message.translations();
            if (target.isEmpty())
                target.append(QString());
            EXPECT_EQ(strings(entry.value("target")), target) << where;
            // Translate Toolkit drops the references and extracted comments
            // of obsolete entries (gettext keeps them, see above).
            const bool obsolete = message.type() == MessageState::Obsolete;
            QStringList locations;
            // In this style the file has no reference lines, so the expected list stays empty even
            // if the message has locations.
            if (written.locationStyle() != LocationStyle::Omitted) {
                for (const SourceLocation &location : message.allLocations())
                    locations.append(location.fileName + QLatin1Char(':')
                        + QString::number(location.lineNumber));
            }
            if (!obsolete) {
                EXPECT_EQ(strings(entry.value("locations")), locations) << where;
                EXPECT_EQ(entry.value("developer").toString(),
                    visibleComment(message.extraComment(), false))
                    << where;
            }
            EXPECT_EQ(entry.value("translator").toString(),
                visibleComment(message.translatorComment(), true))
                << where;
            EXPECT_EQ(entry.value("obsolete").toBool(), obsolete) << where;
            // An unfinished message with an empty translation has no fuzzy flag in the file; with
            // "Datei" as its translation it has one.
            EXPECT_EQ(entry.value("fuzzy").toBool(),
                !obsolete && message.type() == MessageState::Unfinished
                    && !message.translation().isEmpty())
                << where;
            EXPECT_EQ(entry.value("previous").toString(), message.oldSourceText()) << where;
        }
    }
}

// gettext's own normal form of a file: msgcat without wrapping, sorted; the
// Plural-Forms and Content-Type lines are ours by design (our plural table,
// always UTF-8), and an empty Language is no language.
QByteArray gettextNormalForm(const QString &fileName)
{
    const ToolRun cat = runTool(MSGCAT, { "--no-wrap", "--sort-output", fileName });
    EXPECT_EQ(cat.status, 0) << fileName.toStdString() << cat.errors.toStdString();
    QByteArray result;
    for (const QByteArray &line : cat.output.split('\n')) {
        if (line.startsWith("\"Plural-Forms: ") || line.startsWith("\"Content-Type: ")
            || line == "\"Language: \\n\"")
            continue;
        result += line + '\n';
    }
    return result;
}

TEST(PoGettext, GettextFilesReadAndWrittenBackWithoutLoss)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString root = directory.path();
    // The example application's sources, and a copy with texts edited.
    const QString examples = QStringLiteral(EXAMPLES_DIR "/shop");
    QStringList sources;
    QDirIterator it(
        examples, { QStringLiteral("*.php") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(examples).relativeFilePath(file);
        sources.append(relative);
        for (const char *tree : { "src", "edited" }) {
            QByteArray text = fileBytes(file);
            // The first edit leaves a similar text, which msgmerge can match as fuzzy; the second
            // shares so little with the old one that its entry becomes obsolete. Both outcomes are
            // asserted below.
            if (QByteArray(tree) == "edited")
                text.replace("Your cart", "Your basket")
                    .replace("Open from 9 to 18", "Closed on Sundays");
            const QString target
                = root + QLatin1Char('/') + QLatin1String(tree) + QLatin1Char('/') + relative;
            // QFile::open does not create missing directories, and the sources are copied with
            // their subdirectories.
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile out(target);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
    }
    // QDirIterator promises no order, while xgettext takes the files in the order of its
    // arguments.
    sources.sort();
    // tr takes its text from the first argument; translate has the context in argument 1 and the
    // text in argument 2. Comment blocks that start with a colon are extracted.
    const QStringList keywords = { "--language=PHP", "--keyword=tr", "--keyword=translate:1c,2",
        "--from-code=UTF-8", "--add-comments=:" };
    // Runs inside the tree with relative source names, so src and edited give the same references.
    // The output path has to be absolute, or it would end up in that tree.
    auto xgettext = [&](const char *tree, const QString &output) {
        const ToolRun run = runTool(XGETTEXT, keywords + QStringList { "-o", output } + sources,
            root + QLatin1Char('/') + QLatin1String(tree));
        EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    };
    QStringList gettextFiles;
    xgettext("src", root + QStringLiteral("/shop.pot"));
    xgettext("edited", root + QStringLiteral("/edited.pot"));
    gettextFiles << root + QStringLiteral("/shop.pot");
    // A language of each row of the plural table, as msginit starts it.
    for (int row = 0; row < pluralRuleTableSize(); ++row) {
        const QLatin1String language(pluralRuleTable()[row].ruleKey);
        const QString base = root + QLatin1Char('/') + language;
        const ToolRun init = runTool(MSGINIT,
            { "--no-translator", "-l", language, "-i", root + QStringLiteral("/shop.pot"), "-o",
                base + QStringLiteral(".po") });
        ASSERT_EQ(init.status, 0) << init.errors.toStdString();
        // msgen fills the translations with the source texts. msgmerge needs them: untranslated
        // entries would become neither fuzzy nor obsolete.
        const ToolRun english = runTool(
            MSGEN, { "-o", base + QStringLiteral("-en.po"), base + QStringLiteral(".po") });
        ASSERT_EQ(english.status, 0) << english.errors.toStdString();
        const ToolRun merge = runTool(MSGMERGE,
            { "--quiet", "--previous", "-o", base + QStringLiteral("-merged.po"),
                base + QStringLiteral("-en.po"), root + QStringLiteral("/edited.pot") });
        ASSERT_EQ(merge.status, 0) << merge.errors.toStdString();
        gettextFiles << base + QStringLiteral(".po") << base + QStringLiteral("-en.po")
                     << base + QStringLiteral("-merged.po");
    }
    // These two checks make sure that the edits had their effect, as the comparisons below would
    // also pass without such entries. They rely on a row "en" in the plural table.
    ASSERT_TRUE(fileBytes(root + QStringLiteral("/en-merged.po")).contains("#~ msgid"));
    ASSERT_TRUE(fileBytes(root + QStringLiteral("/en-merged.po")).contains("#, fuzzy"));

    for (const QString &gettextFile : gettextFiles) {
        const QString ours = QString(gettextFile)
                                 .replace(QLatin1String(".po"), QLatin1String(".ours.po"))
                                 .replace(QLatin1String(".pot"), QLatin1String(".ours.pot"));
        ASSERT_TRUE(save(load(gettextFile), ours));
        // Our header, Plural-Forms from our table included, passes msgfmt's checks.
        const ToolRun check = runTool(MSGFMT, { "--check", "-o", "/dev/null", ours });
        EXPECT_EQ(check.status, 0) << ours.toStdString() << "\n" << check.errors.toStdString();
        EXPECT_EQ(
            gettextNormalForm(ours).toStdString(), gettextNormalForm(gettextFile).toStdString())
            << gettextFile.toStdString();
        // And ours is a fixed point: read and written again, the same bytes.
        const QString again
            = QFileInfo(ours).path() + QStringLiteral("/again-") + QFileInfo(ours).fileName();
        ASSERT_TRUE(save(load(ours), again));
        EXPECT_EQ(fileBytes(again).toStdString(), fileBytes(ours).toStdString());
    }
}

} // namespace
