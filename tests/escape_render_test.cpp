// SPDX-License-Identifier: Apache-2.0
// Escaped texts from the PHP call to the rendered page, with the real
// programs: phrasegrab extracts a page whose literals spell their characters
// with escapes (\u{...}, byte escapes in hexadecimal and octal, \e, a
// heredoc), the translator fills in the TS file, phrasebake compiles it
// (-phparray), and real PHP renders the page: each text must come out
// translated, so the extracted text is the one PHP looks up.
#include "catalog/message_catalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const char page[] = "<?php\n"
                    "require_once $argv[1];\n"
                    "$translator = Phrasetools\\PhmTranslator::fromFile($argv[2]);\n"
                    "function translate(string $context, string $text): string\n"
                    "{\n"
                    "    return $GLOBALS['translator']->translate($context, $text);\n"
                    "}\n"
                    "echo translate('Menu', \"Caf\\u{e9} menu\"), \"\\n\";\n"
                    "echo translate('Menu', \"Caf\\xC3\\xA9 list\"), \"\\n\";\n"
                    "echo translate('Menu', \"Caf\\303\\251 bar\"), \"\\n\";\n"
                    "echo translate('Menu', \"\\e[1mBold\\e[0m\"), \"\\n\";\n"
                    "echo translate('Menu', <<<EOT\n"
                    "    Caf\\u{e9} \\u{1F600} terrace\n"
                    "    EOT), \"\\n\";\n";

// The texts as PHP has them, in the order the page prints them.
const char *const texts[] = { "Caf\xC3\xA9 menu", "Caf\xC3\xA9 list", "Caf\xC3\xA9 bar",
    "\x1b[1mBold\x1b[0m", "Caf\xC3\xA9 \xF0\x9F\x98\x80 terrace" };

// Runs a program in directory; its standard output, or the reason it failed
// in *error.
QByteArray run(const QString &directory, const QString &program, const QStringList &arguments,
    QByteArray *error)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000)
        || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        *error += program.toLocal8Bit() + " failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

} // namespace

TEST(EscapeRender, TranslatedPageShowsTheTranslations)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("src")));
    QFile pageFile(directory.filePath(QStringLiteral("src/page.php")));
    ASSERT_TRUE(pageFile.open(QIODevice::WriteOnly));
    pageFile.write(page);
    pageFile.close();

    QByteArray error;
    run(directory.path(), QStringLiteral(PHRASEGRAB_PROGRAM),
        { QStringLiteral("-silent"), QStringLiteral("src"), QStringLiteral("-target-language"),
            QStringLiteral("fr"), QStringLiteral("-ts"), QStringLiteral("fr.ts") },
        &error);
    ASSERT_EQ(error.toStdString(), "");

    const QString tsFile = directory.filePath(QStringLiteral("fr.ts"));
    MessageCatalog catalog;
    CatalogIoOptions options;
    ASSERT_TRUE(catalog.load(tsFile, options, QStringLiteral("auto")));
    QList<CatalogMessage> messages = catalog.messages();
    ASSERT_EQ(messages.size(), qsizetype(std::size(texts)));
    for (CatalogMessage &message : messages) {
        message.setTranslations({ QStringLiteral("[fr] ") + message.sourceText() });
        message.setType(MessageState::Finished);
    }
    catalog.setMessages(messages);
    CatalogIoOptions saveOptions;
    ASSERT_TRUE(catalog.save(tsFile, saveOptions, QStringLiteral("auto")));

    run(directory.path(), QStringLiteral(PHRASEBAKE_PROGRAM),
        { QStringLiteral("-silent"), QStringLiteral("-phparray"), QStringLiteral("fr.ts") },
        &error);
    ASSERT_EQ(error.toStdString(), "");

    const QByteArray rendered
        = run(directory.path(), qEnvironmentVariable("PHP", QStringLiteral("php")),
            { QStringLiteral("-n"), QStringLiteral("src/page.php"),
                QStringLiteral(PHP_RUNTIME_AUTOLOAD), QStringLiteral("fr.phm.php") },
            &error);
    ASSERT_EQ(error.toStdString(), "");
    QByteArray expected;
    for (const char *text : texts)
        expected += QByteArray("[fr] ") + text + '\n';
    EXPECT_EQ(rendered.toStdString(), expected.toStdString());
}
