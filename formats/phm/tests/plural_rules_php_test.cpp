// SPDX-License-Identifier: Apache-2.0
// The generated PHP class PluralRules against the C++ evaluation of the same
// table: real PHP picks the same form for every rule and every count from 0
// to 10,000, for large and negative counts, and 0 for an unknown key.
#include "catalog/plural_rules.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <limits>

// Feeds the same counts to a PHP script and to the C++ rules, then compares the two outputs line
// by line. The script gets the rule keys as arguments and the counts on standard input; each line
// holds key, count and form. Both sides must go through all counts for one key before the next
// key, since lines are matched by position.
TEST(PluralRulesPhp, PhpPicksTheFormsTheTablePicks)
{
    QList<qint64> counts;
    for (qint64 n = 0; n <= 10000; ++n)
        counts.append(n);
    // The minimum is listed besides minimum + 1 because it has no positive counterpart in qint64,
    // so a rule that negates the count would overflow on it alone.
    const qint64 large[] = { 11999, 12000, 1000001, 11000000, 11999999999999999,
        std::numeric_limits<qint64>::max(), -1, -2, -11, -21, -1000001,
        std::numeric_limits<qint64>::min() + 1, std::numeric_limits<qint64>::min() };
    for (const qint64 n : large)
        counts.append(n);

    QStringList keys;
    for (int row = 0; row < pluralRuleTableSize(); ++row)
        keys.append(QString::fromLatin1(pluralRuleTable()[row].ruleKey));
    keys.append(QStringLiteral("unknown"));

    QProcess php;
    // With -n PHP reads no php.ini, so local settings cannot change the output.
    php.start(qEnvironmentVariable("PHP", QStringLiteral("php")),
        QStringList { QStringLiteral("-n"), QStringLiteral(PLURAL_RULES_CHECK) } + keys);
    ASSERT_TRUE(php.waitForStarted()) << "cannot run php";
    QByteArray input;
    for (const qint64 n : counts)
        input += QByteArray::number(n) + '\n';
    php.write(input);
    // Signals end of input; a script reading to the end would otherwise wait until the timeout.
    php.closeWriteChannel();
    ASSERT_TRUE(php.waitForFinished(60000));
    const QByteArray errors = php.readAllStandardError();
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    EXPECT_EQ(0, php.exitCode());

    QByteArray expected;
    // Runs one row past the table, to the "unknown" key appended last; known keeps that row from
    // indexing the table.
    for (int row = 0; row <= pluralRuleTableSize(); ++row) {
        const bool known = row < pluralRuleTableSize();
        const PluralSelection selection
            = known ? pluralSelection(pluralRuleTable()[row]) : PluralSelection();
        for (const qint64 n : counts) {
            expected += keys.at(row).toLatin1() + ' ' + QByteArray::number(n) + ' '
                + QByteArray::number(known ? selection.formIndex(n) : 0) + '\n';
        }
    }
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = php.readAllStandardOutput().split('\n');
    // Must hold before the loop, which indexes got by positions of want.
    ASSERT_EQ(want.size(), got.size());
    int shown = 0;
    for (qsizetype i = 0; i < want.size() && shown < 10; ++i) {
        if (want.at(i) != got.at(i)) {
            ADD_FAILURE() << "C++: " << want.at(i).constData()
                          << ", PHP: " << got.at(i).constData();
            ++shown;
        }
    }
}
