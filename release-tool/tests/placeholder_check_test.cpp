// SPDX-License-Identifier: Apache-2.0
// The placeholder rules of phrasebake -placeholders, compared where they can
// be with msgfmt -c, the model: each row's verdict must be msgfmt's for a PO
// message flagged with the row's format.
#include "release-tool/placeholder_check.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

TEST(PlaceholderCheck, FindsPlaceholders)
{
    const struct {
        const char *text;
        const char *expected; // joined with spaces
    } rows[] = {
        { "no placeholders", "" },
        { "%1 of %2", "%1 %2" },
        { "%12 and %123", "%12 %12" },
        { "%n item(s)", "%n" },
        { "%s has %d", "%s %d" },
        { "%1$s and %2$05.2f", "%1$s %2$05.2f" },
        { "%05.2f %-8s %+d %'*10s %.3e %x", "%05.2f %-8s %+d %'*10s %.3e %x" },
        { "%2d items", "%2d" },
        { "100%% sure, 50 % de remise", "" },
        { "%0 %L1 %q %", "" },
        { "%%1 %%s %%%s", "%s" },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.expected,
            placeholdersOf(QString::fromUtf8(row.text)).join(QLatin1Char(' ')).toStdString())
            << row.text;
    }
}

struct KeepRow {
    const char *source;
    const char *translation;
    bool keeps;
    const char *gettextFormat; // the PO flag msgfmt checks the row with, or null
};

// nullptr rows are where this check deliberately differs from msgfmt or
// where msgfmt has no format for the case.
const KeepRow keepRows[] = {
    { "Total: %1", "Summe: %1", true, "qt-format" },
    { "%1 of %2", "%2 von %1", true, "qt-format" },
    { "%1 of %2", "%2 von %1 (%1)", true, "qt-format" },
    { "%1 of %2", "%2 von", false, "qt-format" },
    { "%1", "%1 und %2", false, "qt-format" },
    { "%12", "%1", false, "qt-format" },
    { "Welcome", "Willkommen %1", false, "qt-format" },
    { "%n items", "%n Artikel", true, "qt-plural-format" },
    { "%n items", "Artikel", false, "qt-plural-format" },
    { "items", "%n Artikel", false, "qt-plural-format" },
    { "%s has %d", "%s hat %d", true, "php-format" },
    { "%s has %d", "%d hat %s", false, "php-format" },
    { "%s has %d", "%2$d hat %1$s", true, "php-format" },
    { "%2$s %1$d", "%s %d", false, "php-format" },
    { "%s", "%1$s", true, "php-format" },
    { "%1$s", "%1$s, %1$s", true, "php-format" },
    { "%s %s", "%s", false, "php-format" },
    { "%s", "%s %s", false, "php-format" },
    { "%05.2f EUR", "%.1f EUR", true, "php-format" },
    { "%d", "%x", true, "php-format" },
    { "%d", "%s", false, "php-format" },
    { "%e", "%f", true, "php-format" },
    { "%c", "%s", false, "php-format" },
    { "%5s", "%-5s", true, "php-format" },
    { "%s", "%'*10s", true, "php-format" },
    { "50%% off", "50%% Rabatt", true, "php-format" },
    { "50%% off: %s", "%s: 50%% Rabatt", true, "php-format" },
    // Placeholders of both kinds in one text.
    { "%1: %d files", "%1: %d Dateien", true, nullptr },
    { "%1: %d files", "%d Dateien", false, nullptr },
    // msgfmt reads "% d" as a conversion with the space flag; here a space
    // is no flag, so a French percentage is no placeholder.
    { "50% off", "50 % de remise", true, nullptr },
    // Conversions that PHP has and msgfmt does not know.
    { "%F", "%g", true, nullptr },
    { "%E", "%s", false, nullptr },
};

// msgfmt -c on one message: true when it accepts the translation.
bool msgfmtAccepts(const KeepRow &row, const QString &directory)
{
    const QString poFile = directory + QStringLiteral("/row.po");
    QFile file(poFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QByteArray("msgid \"\"\nmsgstr \"\"\n"
                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n#, ")
        + row.gettextFormat + "\nmsgid \"" + row.source + "\"\nmsgstr \"" + row.translation
        + "\"\n");
    file.close();
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"),
        { QStringLiteral("-c"), QStringLiteral("-o"), QStringLiteral("/dev/null"), poFile });
    return msgfmt.waitForFinished(30000) && msgfmt.exitStatus() == QProcess::NormalExit
        && msgfmt.exitCode() == 0;
}

TEST(PlaceholderCheck, KeepsPlaceholdersAsMsgfmtDoes)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("msgfmt")).isEmpty())
        << "msgfmt (package gettext) is the reference of this test";
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    for (const KeepRow &row : keepRows) {
        const std::string name = std::string(row.source) + " -> " + row.translation;
        EXPECT_EQ(row.keeps,
            keepsPlaceholders(QString::fromUtf8(row.source), QString::fromUtf8(row.translation)))
            << name;
        if (row.gettextFormat) {
            EXPECT_EQ(row.keeps, msgfmtAccepts(row, directory.path()))
                << name << " (msgfmt -c, " << row.gettextFormat << ")";
        }
    }
}

} // namespace
