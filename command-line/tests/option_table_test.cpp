// SPDX-License-Identifier: Apache-2.0
// The option-table reader on a small table that records what it is asked to
// do, one word per event.
#include "command-line/option_table.h"

#include <gtest/gtest.h>

namespace {

// Runs readOptions on a table of three options whose setters, like the rules' reactions, append an
// event to a Log. The Log is the reading state that readOptions hands to each setter and reaction,
// so the order of its events is the order of the calls. The test joins the events with spaces and
// adds done or stopped from the return value, so one string comparison covers both what was called
// and how the reading ended.
struct Log {
    QStringList events;
};

// Returns true so that a setter can record and let the reading go on in one statement; a caller
// that must end it ignores the result and returns false itself.
bool record(Log &log, const QString &event)
{
    log.events.append(event);
    return true;
}

const CommandLineOption<Log> options[] = {
    { QLatin1String("-flag"), OptionParameter::None,
        [](Log &log, const QString &parameter, qsizetype index) {
            // Without a parameter the reader passes an empty string and -1, so the event is
            // flag[]@-1 wherever the option stood.
            return record(log, QStringLiteral("flag[%1]@%2").arg(parameter).arg(index));
        } },
    { QLatin1String("-value"), OptionParameter::Required,
        [](Log &log, const QString &parameter, qsizetype index) {
            return record(log, QStringLiteral("value[%1]@%2").arg(parameter).arg(index));
        } },
    { QLatin1String("-stop"), OptionParameter::None,
        [](Log &log, const QString &, qsizetype) {
            // Recorded before the reading ends, so "-stop -x" gives the stop event and none for
            // -x.
            record(log, QStringLiteral("stop"));
            return false;
        } },
};

// The lambdas capture nothing, which lets them convert to the plain function pointers in
// CommandLineRules.
CommandLineRules<Log> rules(bool loneDashIsPlain)
{
    return {
        loneDashIsPlain,
        [](Log &log, const QString &option) { record(log, QStringLiteral("missing ") + option); },
        [](Log &log, const QString &argument) {
            record(log, QStringLiteral("unknown ") + argument);
        },
        [](Log &log, const QString &argument, qsizetype index) {
            record(log, QStringLiteral("plain[%1]@%2").arg(argument).arg(index));
            // Refused only after it is recorded: "bad a" logs plain[bad]@1 and never reaches a.
            return argument != QLatin1String("bad");
        },
    };
}

TEST(OptionTable, ReadsArgumentsInOrder)
{
    const struct {
        QStringList arguments; // the first is skipped, like a program name
        bool loneDashIsPlain;
        const char *expected; // the events, then whether all arguments were read
    } rows[] = {
        { { "prog" }, true, "| done" },
        { { "prog", "a", "-flag", "b" }, true, "plain[a]@1 flag[]@-1 plain[b]@3 | done" },
        { { "prog", "-value", "x", "y" }, true, "value[x]@2 plain[y]@3 | done" },
        // The parameter is taken whatever it looks like.
        { { "prog", "-value", "-stop" }, true, "value[-stop]@2 | done" },
        { { "prog", "-value", "-" }, false, "value[-]@2 | done" },
        { { "prog", "a", "-value" }, true, "plain[a]@1 missing -value | stopped" },
        { { "prog", "-Flag", "a" }, true, "unknown -Flag | stopped" },
        { { "prog", "--flag" }, true, "unknown --flag | stopped" },
        { { "prog", "-" }, true, "plain[-]@1 | done" },
        { { "prog", "-" }, false, "unknown - | stopped" },
        { { "prog", "-stop", "-x" }, true, "stop | stopped" },
        { { "prog", "-x", "-stop" }, true, "unknown -x | stopped" },
        { { "prog", "bad", "a" }, true, "plain[bad]@1 | stopped" },
    };
    for (const auto &row : rows) {
        Log log;
        // Reading starts at 1 but indexes count from the program name, so in "prog -value x y" x
        // is at 2 and y at 3.
        const bool done = readOptions(row.arguments, 1, options, rules(row.loneDashIsPlain), log);
        const QString result = (log.events
            + QStringList { QStringLiteral("|"),
                done ? QStringLiteral("done") : QStringLiteral("stopped") })
                                   .join(QLatin1Char(' '));
        EXPECT_EQ(row.expected, result.toStdString()) << row.arguments.join(' ').toStdString();
    }
}

} // namespace
