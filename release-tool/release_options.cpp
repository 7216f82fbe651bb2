// SPDX-License-Identifier: Apache-2.0
// First and second pass over the phrasebake arguments.
#include "release-tool/release_options.h"

#include "command-line/option_table.h"
#include "parallel/parallel_work.h"

namespace {

// The state of the first pass.
struct ReleaseReading {
    // Belongs to the caller of parseReleaseArguments and is filled in argument by argument, so a
    // pass that ends early leaves the options before that point set.
    ReleaseSettings *settings;
    // Changed by endWith alone, and read when the pass was ended early.
    ReleaseCommand command = ReleaseCommand::Run;
    // Kept until the pass is over because -phm may come after the TS files; only then can the
    // output name be looked up among them.
    QStringList tsFiles;
};

// Gives the handlers one step to record the outcome and return the false that stops the pass.
// Since nothing after it is looked at, "-x -help" is a usage error while "-help -x" shows the
// help.
bool endWith(ReleaseReading &reading, ReleaseCommand command)
{
    reading.command = command;
    return false;
}

bool showHelp(ReleaseReading &reading, const QString &, qsizetype)
{
    return endWith(reading, ReleaseCommand::ShowHelp);
}

bool showVersion(ReleaseReading &reading, const QString &, qsizetype)
{
    return endWith(reading, ReleaseCommand::ShowVersion);
}

// One function per member and value, so the option table can name it directly. -silent and
// -verbose write false and true to the same member, which is why the last one wins.
template <bool ReleaseSettings::*setting, bool value>
bool setSetting(ReleaseReading &reading, const QString &, qsizetype)
{
    reading.settings->*setting = value;
    return true;
}

bool setPlaceholderCheck(ReleaseReading &reading, const QString &mode, qsizetype index)
{
    if (mode == QLatin1String("warn"))
        reading.settings->placeholderCheck = PlaceholderCheck::Warn;
    else if (mode == QLatin1String("error"))
        reading.settings->placeholderCheck = PlaceholderCheck::Error;
    else
        return endWith(reading, ReleaseCommand::UsageError);
    // "warn" does not begin with '-', so without its position the second pass would take it for a
    // TS file.
    reading.settings->optionValuePositions.append(index);
    return true;
}

bool setJobs(ReleaseReading &reading, const QString &count, qsizetype index)
{
    // Six digits at most keep toInt far from overflow (999999 is the largest count). An empty
    // value, "+4", "-2" and "1234567" all become 0 here and are refused below together with a
    // plain "0".
    bool digits = !count.isEmpty() && count.size() <= 6;
    for (const QChar c : count)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int jobs = digits ? count.toInt() : 0;
    if (jobs < 1)
        return endWith(reading, ReleaseCommand::UsageError);
    reading.settings->jobs = jobs;
    reading.settings->optionValuePositions.append(index);
    return true;
}

// The options of phrasebake; the usage text shows some of them.
const CommandLineOption<ReleaseReading> releaseOptions[] = {
    { QLatin1String("-help"), OptionParameter::None, showHelp },
    { QLatin1String("--help"), OptionParameter::None, showHelp },
    { QLatin1String("-version"), OptionParameter::None, showVersion },
    { QLatin1String("--version"), OptionParameter::None, showVersion },
    { QLatin1String("-removeidentical"), OptionParameter::None,
        setSetting<&ReleaseSettings::removeIdentical, true> },
    { QLatin1String("-nounfinished"), OptionParameter::None,
        setSetting<&ReleaseSettings::ignoreUnfinished, true> },
    { QLatin1String("-phparray"), OptionParameter::None,
        setSetting<&ReleaseSettings::phpArray, true> },
    { QLatin1String("-silent"), OptionParameter::None,
        setSetting<&ReleaseSettings::verbose, false> },
    { QLatin1String("-verbose"), OptionParameter::None,
        setSetting<&ReleaseSettings::verbose, true> },
    { QLatin1String("-phm"), OptionParameter::Required,
        [](ReleaseReading &reading, const QString &name, qsizetype) {
            // A second -phm replaces the name, and the position of the value is not recorded. With
            // "-phm out.phm -phm all.phm c.ts" the second pass therefore returns out.phm as an
            // input.
            reading.settings->phmOutputName = name;
            return true;
        } },
    { QLatin1String("-placeholders"), OptionParameter::Required, setPlaceholderCheck },
    { QLatin1String("-check"), OptionParameter::None,
        setSetting<&ReleaseSettings::checkOnly, true> },
    { QLatin1String("-jobs"), OptionParameter::Required, setJobs },
};

// Every argument that is not understood ends the pass with the usage text.
const CommandLineRules<ReleaseReading> releaseRules = {
    false, // a lone "-" is no TS file
    [](ReleaseReading &reading, const QString &) { endWith(reading, ReleaseCommand::UsageError); },
    [](ReleaseReading &reading, const QString &) { endWith(reading, ReleaseCommand::UsageError); },
    [](ReleaseReading &reading, const QString &argument, qsizetype) {
        ++reading.settings->tsFileCount;
        reading.tsFiles.append(argument);
        return true;
    },
};

} // namespace

// Expects freshly made settings: the TS file count and the value positions are added to, not
// reset.
ReleaseCommand parseReleaseArguments(const QStringList &arguments, ReleaseSettings *settings)
{
    if (arguments.size() < 2)
        return ReleaseCommand::UsageError;
    ReleaseReading reading { settings };
    if (!readOptions(arguments, 1, releaseOptions, releaseRules, reading))
        return reading.command;
    // Compares spellings only; "./de.ts" for de.ts or a link to it is found later by
    // checkReleaseOutputs, which compares the files themselves.
    settings->phmOutputIsTsFile
        = !settings->phmOutputName.isEmpty() && reading.tsFiles.contains(settings->phmOutputName);
    return settings->tsFileCount == 0 ? ReleaseCommand::UsageError : ReleaseCommand::Run;
}

// Needs the same argument list that filled the settings, because the recorded positions are
// indexes into it.
QStringList releaseInputFiles(const QStringList &arguments, const ReleaseSettings &settings)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The -phm value is skipped by its text, the other values by position, so a TS file named
        // "4" survives "-jobs 4". From "-jobs 4 de.ts -phm all.phm" only de.ts is left.
        if (!argument.startsWith(QLatin1Char('-')) && argument != settings.phmOutputName
            && !settings.optionValuePositions.contains(i))
            files.append(argument);
    }
    return files;
}

int releaseThreadCount(const ReleaseSettings &settings)
{
    return resolvedJobCount(settings.jobs);
}

QString releaseUsageText()
{
    // The tests compare this text exactly with a copy of their own, so both have to change
    // together.
    return QStringLiteral("Usage:\n"
                          "    phrasebake [options] ts-files [-phm phm-file]\n"
                          "\n"
                          "Options:\n"
                          "    -help  Display this information and exit.\n"
                          "    -nounfinished\n"
                          "           Do not include unfinished translations.\n"
                          "    -removeidentical\n"
                          "           If the translated text is the same as\n"
                          "           the source text, do not include the message.\n"
                          "    -silent\n"
                          "           Do not explain what is being done.\n");
}
