// SPDX-License-Identifier: Apache-2.0
// Plural messages from the PHP call to the rendered text, with the real
// programs: phrasegrab extracts plural calls into TS files for German,
// French, Polish, Russian, Arabic and Japanese, every form is translated,
// the sources are edited and the TS files updated, phrasebake compiles them
// (-phparray), and real PHP renders each message through PhmTranslator for
// a row of counts. Each count must come out in the form that the language's
// published rule picks (written out below, not computed), with %n replaced.
#include "catalog/message_catalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const qint64 counts[] = { 0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 1000001 };

struct Language {
    const char *code;
    int forms;
    int picked[std::size(counts)]; // the form of each count, in the order of counts
};

// From CLDR's rules (integers): de one = 1; fr one = 0, 1; pl one = 1, few =
// 2-4 in the last digit but not 12-14; ru one = 1 in the last digit but not
// 11, few as pl; ar zero, one, two, few = 3-10 and many = 11-99 in the last
// two digits, other; ja one form.
const Language languages[] = {
    { "de", 2, { 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
    { "fr", 2, { 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
    { "pl", 3, { 2, 0, 1, 1, 2, 2, 2, 1, 2, 2, 2, 2 } },
    { "ru", 3, { 2, 0, 1, 1, 2, 2, 0, 1, 2, 0, 2, 0 } },
    { "ar", 6, { 0, 1, 2, 3, 3, 4, 4, 4, 4, 5, 4, 5 } },
    { "ja", 1, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
};

const char filesBefore[] = "<?php\n"
                           "class Files {\n"
                           "    function count(array $files) {\n"
                           "        return $this->tr('%n file(s)', null, count($files));\n"
                           "    }\n"
                           "}\n"
                           "function badge($cart) {\n"
                           "    return translate('Cart', '%n item(s)', 'badge', $cart->size());\n"
                           "}\n";

// Moved, the counts rewritten, a message added before them.
const char filesAfter[] = "<?php\n"
                          "class Files {\n"
                          "    function title() { return $this->tr('Files'); }\n"
                          "\n"
                          "    function count(array $files) {\n"
                          "        return $this->tr('%n file(s)', null, $files['total'] ?? 0);\n"
                          "    }\n"
                          "}\n"
                          "\n"
                          "function badge($cart) {\n"
                          "    return translate('Cart', '%n item(s)', 'badge',\n"
                          "        $cart->size() + $cart->pending());\n"
                          "}\n";

// The translation of form i of a message: names the language and the form.
QString formText(const char *code, int form, const QString &noun)
{
    return QStringLiteral("[%1 %2] %n %3").arg(QLatin1String(code)).arg(form).arg(noun);
}

class PluralRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_directory.isValid()); }

    QString path(const QString &name) const { return m_directory.filePath(name); }

    void writeFile(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Runs a program; its standard error when it fails.
    QByteArray run(const QString &program, const QStringList &arguments,
        const QByteArray &input = QByteArray())
    {
        QProcess process;
        process.setWorkingDirectory(m_directory.path());
        process.start(program, arguments);
        if (!process.waitForStarted())
            return "cannot start " + program.toLocal8Bit();
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        m_output = process.readAllStandardOutput();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return "failed: " + process.readAllStandardError();
        return QByteArray();
    }

    QByteArray phrasegrab(const char *code)
    {
        return run(QStringLiteral(PHRASEGRAB_PROGRAM),
            { QStringLiteral("-silent"), QStringLiteral("src"), QStringLiteral("-target-language"),
                QLatin1String(code), QStringLiteral("-ts"),
                QLatin1String(code) + QStringLiteral(".ts") });
    }

    QTemporaryDir m_directory;
    QByteArray m_output;
};

} // namespace

TEST_F(PluralRoundTrip, EveryCountRendersInTheFormItsLanguagePicks)
{
    writeFile(QStringLiteral("src/files.php"), filesBefore);
    for (const Language &language : languages) {
        SCOPED_TRACE(language.code);
        ASSERT_EQ(phrasegrab(language.code), QByteArray());

        // The translator fills in every form the TS file offers.
        const QString tsFile = path(QLatin1String(language.code) + QStringLiteral(".ts"));
        MessageCatalog catalog;
        CatalogIoOptions options;
        ASSERT_TRUE(catalog.load(tsFile, options, QStringLiteral("auto")));
        QList<CatalogMessage> messages = catalog.messages();
        ASSERT_EQ(messages.size(), 2);
        for (CatalogMessage &message : messages) {
            ASSERT_TRUE(message.isPlural()) << qPrintable(message.sourceText());
            ASSERT_EQ(message.translations().size(), language.forms);
            const QString noun = message.context() == QLatin1String("Cart")
                ? QStringLiteral("items")
                : QStringLiteral("files");
            QStringList forms;
            for (int form = 0; form < language.forms; ++form)
                forms.append(formText(language.code, form, noun));
            message.setTranslations(forms);
            message.setType(MessageState::Finished);
        }
        catalog.setMessages(messages);
        CatalogIoOptions saveOptions;
        ASSERT_TRUE(catalog.save(tsFile, saveOptions, QStringLiteral("auto")));
    }

    writeFile(QStringLiteral("src/files.php"), filesAfter);
    QStringList tsFiles;
    for (const Language &language : languages) {
        ASSERT_EQ(phrasegrab(language.code), QByteArray()) << language.code;
        tsFiles.append(QLatin1String(language.code) + QStringLiteral(".ts"));
    }
    ASSERT_EQ(run(QStringLiteral(PHRASEBAKE_PROGRAM),
                  QStringList { QStringLiteral("-silent"), QStringLiteral("-phparray") } + tsFiles),
        QByteArray());

    // One line per lookup: kind, context (or class), source, comment, count.
    QByteArray lookups;
    for (const qint64 n : counts) {
        const QByteArray number = QByteArray::number(n);
        lookups += "tr\tFiles\t%n file(s)\t\t" + number + "\n";
        lookups += "translate\tCart\t%n item(s)\tbadge\t" + number + "\n";
        lookups += "translate\tCart\t%n thing(s)\t\t" + number + "\n";
    }
    for (const Language &language : languages) {
        SCOPED_TRACE(language.code);
        ASSERT_EQ(run(qEnvironmentVariable("PHP", QStringLiteral("php")),
                      { QStringLiteral("-n"), QStringLiteral(PLURAL_RENDER_SCRIPT),
                          QLatin1String(language.code) + QStringLiteral(".phm.php") },
                      lookups),
            QByteArray());
        QStringList expected;
        for (size_t i = 0; i < std::size(counts); ++i) {
            const QString number = QString::number(counts[i]);
            const int form = language.picked[i];
            expected.append(formText(language.code, form, QStringLiteral("files"))
                                .replace(QStringLiteral("%n"), number));
            expected.append(formText(language.code, form, QStringLiteral("items"))
                                .replace(QStringLiteral("%n"), number));
            // Not in the file: the source text with the count.
            expected.append(number + QStringLiteral(" thing(s)"));
        }
        EXPECT_EQ(QString::fromUtf8(m_output).toStdString(),
            (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
    }
}
