// SPDX-License-Identifier: Apache-2.0
// The two passes over the phrasebake arguments.
#include "release-tool/release_options.h"

#include <gtest/gtest.h>

namespace {

// Runs the two argument passes as the tool would chain them and compares their joint result as one
// line of text. parseReleaseArguments goes first and fills the settings, including the output name
// and the number of TS files it counted; releaseInputFiles then walks the same arguments again and
// needs those settings to tell files from option values. describe() flattens the command, the
// settings and the file list into a string, so a row can show where the two passes disagree, as in
// count=0 beside files=[de.ts].
QString describe(ReleaseCommand command, const ReleaseSettings &settings, const QStringList &files)
{
    // Indexed by the numeric value of the command, so the order must match the enumerators of
    // ReleaseCommand.
    const char *names[] = { "run", "help", "version", "usage" };
    // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in the
    // order of %1 to %7. The flags print as 1 or 0. The parts added after the file list appear
    // only when a setting differs from its default, which lets rows that do not touch those
    // settings leave them out; jobs=0 stands for no -jobs given.
    return QStringLiteral("%1 verbose=%2 nounfinished=%3 removeidentical=%4 phm=[%5] count=%6 "
                          "files=[%7]")
               .arg(QLatin1String(names[int(command)]))
               .arg(settings.verbose)
               .arg(settings.ignoreUnfinished)
               .arg(settings.removeIdentical)
               .arg(settings.phmOutputName)
               .arg(settings.tsFileCount)
               .arg(files.join(QLatin1Char(',')))
        + (settings.phmOutputIsTsFile ? QStringLiteral(" clash") : QString())
        + (settings.placeholderCheck == PlaceholderCheck::Warn
                ? QStringLiteral(" placeholders=warn")
                : settings.placeholderCheck == PlaceholderCheck::Error
                ? QStringLiteral(" placeholders=error")
                : QString())
        + (settings.phpArray ? QStringLiteral(" phparray") : QString())
        + (settings.checkOnly ? QStringLiteral(" check") : QString())
        + (settings.jobs != 0 ? QStringLiteral(" jobs=%1").arg(settings.jobs) : QString());
}

// The first pass stops at the first argument that settles the outcome: "-x" before "-help" gives
// usage, the reverse gives help, and a file after either is not counted. The second pass does not
// stop there, so "-x de.ts" yields count=0 but files=[de.ts]. Usage also results when no TS file
// was counted or when an option lacks its value. Option names are case-sensitive, and both -help
// and --help are accepted, as are both spellings of version.
TEST(ReleaseOptions, ParsesBothPasses)
{
    // An option that takes a value consumes the next argument even if it looks like an option:
    // "-phm -version de.ts" writes to a file called -version and does not print the version. Later
    // settings win, so "-silent de.ts -verbose" ends with verbose=1 and "-jobs 4" followed by
    // "-jobs 12" with jobs=12.
    const struct {
        // Values of -placeholders are skipped by position, not by spelling: in "-placeholders
        // error warn" the final warn is a TS file. The -phm output is instead skipped by its name,
        // so an earlier, overridden output name shows up among the files while the count stays at
        // 1. A refused value such as Warn, 0 or +2 is not skipped, so it appears in the file list
        // of a usage result.
        QStringList arguments; // after the program name
        const char *expected;
    } rows[] = {
        { {}, "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[]" },
        { { "-silent" },
            "usage verbose=0 nounfinished=0 removeidentical=0 phm=[] count=0 files=[]" },
        { { "de.ts", "-phm" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts]" },
        { { "-x", "de.ts" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[de.ts]" },
        { { "-" }, "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[]" },
        { { "-Help" }, "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[]" },
        { { "-help", "de.ts" },
            "help verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[de.ts]" },
        { { "-x", "-help" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[]" },
        { { "-help", "-x" },
            "help verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[]" },
        { { "--help", "de.ts" },
            "help verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[de.ts]" },
        { { "de.ts", "-version" },
            "version verbose=1 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts]" },
        { { "--version", "-x" },
            "version verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[]" },
        { { "-x", "--version" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[]" },
        { { "-phm", "-version", "de.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[-version] count=1 files=[de.ts]" },
        { { "de.ts", "fr.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[] count=2 files=[de.ts,fr.ts]" },
        { { "-silent", "-nounfinished", "-removeidentical", "de.ts" },
            "run verbose=0 nounfinished=1 removeidentical=1 phm=[] count=1 files=[de.ts]" },
        { { "-silent", "de.ts", "-verbose" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts]" },
        { { "-verbose", "de.ts", "-silent" },
            "run verbose=0 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts]" },
        { { "de.ts", "fr.ts", "-phm", "all.phm" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[all.phm] count=2 "
            "files=[de.ts,fr.ts]" },
        { { "-phm", "-help", "de.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[-help] count=1 files=[de.ts]" },
        { { "-phm", "-", "de.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[-] count=1 files=[de.ts]" },
        // The second value wins; the first is then read as a TS file.
        { { "-phm", "out.phm", "-phm", "all.phm", "de.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[all.phm] count=1 "
            "files=[out.phm,de.ts]" },
        // A TS file spelled like the output name would be skipped in the
        // second pass and overwritten; the run refuses it.
        { { "all.phm", "de.ts", "-phm", "all.phm" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[all.phm] count=2 files=[de.ts] "
            "clash" },
        { { "-phm", "all.phm", "-phm", "all.phm", "de.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[all.phm] count=1 files=[de.ts]" },
        { { "-phm", "all.phm" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[all.phm] count=0 files=[]" },
        // The value of -placeholders is no TS file, in either pass.
        { { "-placeholders", "warn", "de.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts] "
            "placeholders=warn" },
        { { "de.ts", "-placeholders", "warn", "-placeholders", "error", "warn" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[] count=2 files=[de.ts,warn] "
            "placeholders=error" },
        { { "-phm", "-placeholders", "warn" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[-placeholders] count=1 "
            "files=[warn]" },
        { { "de.ts", "-placeholders" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts]" },
        { { "-placeholders", "Warn", "de.ts" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[Warn,de.ts]" },
        { { "-phparray", "de.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts] "
            "phparray" },
        { { "de.ts", "-phparray", "-phm", "all.phm" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[all.phm] count=1 files=[de.ts] "
            "phparray" },
        { { "-phpArray", "de.ts" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[de.ts]" },
        { { "-check", "de.ts", "fr.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[] count=2 files=[de.ts,fr.ts] "
            "check" },
        { { "-jobs", "4", "de.ts", "-jobs", "12", "fr.ts" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[] count=2 files=[de.ts,fr.ts] "
            "jobs=12" },
        { { "de.ts", "-jobs", "1" },
            "run verbose=1 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts] jobs=1" },
        { { "-jobs", "0", "de.ts" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[0,de.ts]" },
        { { "-jobs", "+2", "de.ts" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[+2,de.ts]" },
        { { "-jobs", "many", "de.ts" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=0 files=[many,de.ts]" },
        { { "de.ts", "-jobs" },
            "usage verbose=1 nounfinished=0 removeidentical=0 phm=[] count=1 files=[de.ts]" },
    };
    for (const auto &row : rows) {
        // Both passes expect the program name in front, as in a real argument list, and neither
        // counts it as a file; the empty row therefore gives count=0 and files=[].
        const QStringList arguments = QStringList { "phrasebake" } + row.arguments;
        // Fresh for each row, so the defaults apply and nothing carries over from the row before.
        ReleaseSettings settings;
        // Has to finish before releaseInputFiles is called below, because that call reads the
        // output name stored here.
        const ReleaseCommand command = parseReleaseArguments(arguments, &settings);
        EXPECT_EQ(row.expected,
            describe(command, settings, releaseInputFiles(arguments, settings)).toStdString())
            << row.arguments.join(' ').toStdString();
    }
}

// Compares the whole text exactly, including indentation, the blank line and the final line break,
// so any rewording of the help has to be repeated here.
TEST(ReleaseOptions, UsageText)
{
    EXPECT_EQ("Usage:\n"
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
              "           Do not explain what is being done.\n",
        releaseUsageText().toStdString());
}

} // namespace
