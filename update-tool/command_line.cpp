// SPDX-License-Identifier: Apache-2.0
// Argument reading of phrasegrab.
#include "update-tool/command_line.h"

#include "catalog/format_registry.h"
#include "catalog/warning_channel.h"
#include "command-line/job_count.h"
#include "command-line/option_table.h"

#include "phrase_version.h"

#include <QFileInfo>

namespace {

// Turns the arguments of phrasegrab into an UpdateRequest and a result that says whether to run or
// to exit. readCommandLine hands the option table and the rules to readOptions, together with an
// UpdateReading that the handlers change. A handler returns true to go on, or false after endWith
// or failWith has stored the result. Order counts: -ts turns the file arguments after it from
// source paths into TS files, and of -silent and -verbose the later one wins.
bool hasRegisteredExtension(const QString &fileName)
{
    for (const FormatHandler &handler : formatHandlers()) {
        // The dot belongs to the compared suffix: for an extension "ts", "de.TS" matches but
        // "dets" does not.
        if (fileName.endsWith(QLatin1Char('.') + handler.extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// False after printing an error.
bool acceptTsFile(const QString &argument, UpdateRequest &request)
{
    // Judged by the name alone, so a file that does not exist yet can pass.
    if (!hasRegisteredExtension(argument)) {
        printWarning(QStringLiteral("phrasegrab error: File '%1' has no recognized extension\n")
                         .arg(argument));
        return false;
    }
    const QFileInfo info(argument);
    // A missing file is let through. An existing one that cannot be written is left out of tsFiles
    // but still returns true, so the remaining files are handled and skippedTsFile records the
    // omission.
    if (info.exists() && !info.isWritable()) {
        printWarning(QStringLiteral("phrasegrab warning: For some reason, '%1' is not writable.\n")
                         .arg(argument));
        request.skippedTsFile = true;
        return true;
    }
    // The absolute path also works for a file still to be created, where canonicalFilePath would
    // be empty.
    request.tsFiles.append(info.absoluteFilePath());
    return true;
}

// False after printing an error.
bool acceptSourcePath(const QString &argument, UpdateRequest &request)
{
    // A non-empty sourceDirectory doubles as the mark that a source was already given; it is set
    // below once the checks have passed.
    if (!request.sourceDirectory.isEmpty()) {
        printWarning(QStringLiteral("phrasegrab error: Only one source can be specified\n"));
        return false;
    }
    const QFileInfo info(argument);
    if (!info.exists()) {
        printWarning(QStringLiteral("phrasegrab error: '%1' does not exists\n").arg(argument));
        return false;
    }
    if (!info.isDir()) {
        printWarning(QStringLiteral("phrasegrab error: '%1' is not a directory\n").arg(argument));
        return false;
    }
    // Looks at the flags read so far, so a -silent that follows the source path comes too late for
    // this message.
    if (request.flags.testFlag(UpdateFlag::Verbose))
        printWarning(QStringLiteral("Scanning directory '%1'...").arg(argument));
    // The path exists at this point, so the canonical form is not empty and the test for a second
    // source can rely on it.
    request.sourceDirectory = info.canonicalFilePath();
    return true;
}

// The state of one reading of the arguments.
struct UpdateReading {
    // Points to the caller's request, which has to outlive the reading.
    UpdateRequest *request;
    // Set by -ts and not reset by another option, so source paths have to come before -ts.
    bool tsMode = false;
    CommandLineResult result = CommandLineResult::Run;
};

// Returns false whatever the result, even for success, so that a handler can stop with a single
// return statement.
bool endWith(UpdateReading &reading, CommandLineResult result)
{
    reading.result = result;
    return false;
}

// Prints before it stores the failure; callers whose message is already out use endWith instead.
bool failWith(UpdateReading &reading, const QString &message)
{
    printWarning(message);
    return endWith(reading, CommandLineResult::ExitFailure);
}

// Takes the parameters that the option table expects of a handler, though it needs just the
// reading. Asking for help counts as success.
bool showHelp(UpdateReading &reading, const QString &, qsizetype)
{
    showUsage();
    return endWith(reading, CommandLineResult::ExitSuccess);
}

bool showVersion(UpdateReading &reading, const QString &, qsizetype)
{
    printToolVersion("phrasegrab");
    return endWith(reading, CommandLineResult::ExitSuccess);
}

// Having the flag as a template argument gives one plain function per flag, which fits the table
// without captured state.
template <UpdateFlag flag> bool setFlag(UpdateReading &reading, const QString &, qsizetype)
{
    reading.request->flags |= flag;
    return true;
}

template <UpdateFlag flag> bool clearFlag(UpdateReading &reading, const QString &, qsizetype)
{
    // Converted to UpdateFlags first, so that the complement is a flag set and the other flags
    // stay as they are.
    reading.request->flags &= ~UpdateFlags(flag);
    return true;
}

// Switches off one heuristic per call, so the option can be repeated: "sametext" and then "number"
// leave SimilarText as it was. Names are compared with case, so "Number" ends the reading with a
// failure.
bool disableHeuristic(UpdateReading &reading, const QString &name, qsizetype)
{
    if (name == QLatin1String("sametext"))
        return clearFlag<UpdateFlag::SameText>(reading, name, 0);
    if (name == QLatin1String("similartext"))
        return clearFlag<UpdateFlag::SimilarText>(reading, name, 0);
    if (name == QLatin1String("number"))
        return clearFlag<UpdateFlag::Number>(reading, name, 0);
    return failWith(
        reading, QStringLiteral("Invalid heuristic name passed to -disable-heuristic."));
}

// Maps the style to its flag; the style and the 0 passed on merely fill the handler's signature,
// as setFlag ignores them. An unknown or differently cased name such as "None" is a failure.
bool setLocations(UpdateReading &reading, const QString &style, qsizetype)
{
    if (style == QLatin1String("none"))
        return setFlag<UpdateFlag::LocationsNone>(reading, style, 0);
    if (style == QLatin1String("relative"))
        return setFlag<UpdateFlag::LocationsRelative>(reading, style, 0);
    if (style == QLatin1String("absolute"))
        return setFlag<UpdateFlag::LocationsAbsolute>(reading, style, 0);
    return failWith(reading, QStringLiteral("Invalid parameter passed to -locations."));
}

bool setJobs(UpdateReading &reading, const QString &count, qsizetype)
{
    // Which counts are valid is decided by parseJobCount; a refused one ends the reading with
    // ExitFailure.
    if (!parseJobCount(count, &reading.request->jobs))
        return failWith(reading, QStringLiteral("Invalid parameter passed to -jobs."));
    return true;
}

bool addExcludePattern(UpdateReading &reading, const QString &text, qsizetype)
{
    UpdateRequest &request = *reading.request;
    // Parsed into a local pattern first, so a refused text adds nothing to the list. Repeated
    // options add up.
    ExcludePattern pattern;
    if (!parseExcludePattern(text, &pattern))
        return failWith(
            reading, QStringLiteral("Invalid pattern '%1' passed to -exclude.").arg(text));
    request.excludePatterns.append(pattern);
    return true;
}

// The options of phrasegrab; the usage text shows some of them.
const CommandLineOption<UpdateReading> updateOptions[] = {
    { QLatin1String("-help"), OptionParameter::None, showHelp },
    { QLatin1String("--help"), OptionParameter::None, showHelp },
    { QLatin1String("-h"), OptionParameter::None, showHelp },
    { QLatin1String("-version"), OptionParameter::None, showVersion },
    { QLatin1String("--version"), OptionParameter::None, showVersion },
    { QLatin1String("-no-obsolete"), OptionParameter::None, setFlag<UpdateFlag::DropObsolete> },
    { QLatin1String("-noobsolete"), OptionParameter::None, setFlag<UpdateFlag::DropObsolete> },
    { QLatin1String("-silent"), OptionParameter::None, clearFlag<UpdateFlag::Verbose> },
    { QLatin1String("-verbose"), OptionParameter::None, setFlag<UpdateFlag::Verbose> },
    { QLatin1String("-no-sort"), OptionParameter::None, setFlag<UpdateFlag::NoContextSort> },
    { QLatin1String("-nosort"), OptionParameter::None, setFlag<UpdateFlag::NoContextSort> },
    { QLatin1String("-check"), OptionParameter::None, setFlag<UpdateFlag::CheckOnly> },
    { QLatin1String("-check-ignore-locations"), OptionParameter::None,
        [](UpdateReading &reading, const QString &, qsizetype) {
            // Sets CheckOnly as well, so the option works without -check beside it.
            reading.request->flags
                |= UpdateFlags(UpdateFlag::CheckOnly) | UpdateFlag::CheckIgnoresLocations;
            return true;
        } },
    { QLatin1String("-target-language"), OptionParameter::Required,
        [](UpdateReading &reading, const QString &code, qsizetype) {
            // Stored as given, without a check of the code here; a repeated option replaces the
            // earlier value.
            reading.request->targetLanguage = code;
            return true;
        } },
    { QLatin1String("-source-language"), OptionParameter::Required,
        [](UpdateReading &reading, const QString &code, qsizetype) {
            reading.request->sourceLanguage = code;
            return true;
        } },
    { QLatin1String("-disable-heuristic"), OptionParameter::Required, disableHeuristic },
    { QLatin1String("-locations"), OptionParameter::Required, setLocations },
    { QLatin1String("-exclude"), OptionParameter::Required, addExcludePattern },
    { QLatin1String("-jobs"), OptionParameter::Required, setJobs },
    { QLatin1String("-ts"), OptionParameter::None,
        [](UpdateReading &reading, const QString &, qsizetype) {
            // The option takes no parameter of its own. In "-ts de.ts fr.ts" both names arrive as
            // file arguments and go to acceptTsFile because of this switch.
            reading.tsMode = true;
            return true;
        } },
};

// Filled by position. The handlers for a missing parameter and for an unknown option have the same
// signature, so swapping them would still compile but print the wrong message.
const CommandLineRules<UpdateReading> updateRules = {
    true, // "-" is a file argument
    [](UpdateReading &reading, const QString &option) {
        // This handler returns nothing, so the failure travels through reading.result alone.
        failWith(reading, QStringLiteral("The option %1 requires a parameter.").arg(option));
    },
    [](UpdateReading &reading, const QString &argument) {
        failWith(reading, QStringLiteral("Unrecognized option '%1'").arg(argument));
    },
    [](UpdateReading &reading, const QString &argument, qsizetype) {
        UpdateRequest &request = *reading.request;
        // Counted before the argument is judged, so a TS file skipped as not writable is included.
        ++request.fileArgumentCount;
        const bool accepted = reading.tsMode ? acceptTsFile(argument, request)
                                             : acceptSourcePath(argument, request);
        // The accept functions have already printed their error, so the result is set through
        // endWith without a second message.
        return accepted || endWith(reading, CommandLineResult::ExitFailure);
    },
};

} // namespace

// The text is written by hand and not derived from updateOptions, so an option that is renamed or
// whose values change has to be adapted in both places. It goes out through printWarning, the same
// way as the errors.
void showUsage()
{
    printWarning(QStringLiteral(
        "Usage:\n"
        "    phrasegrab [options] [source-path] -ts ts-files\n"
        "\n"
        "Options:\n"
        "    -help  Display this information and exit.\n"
        "    -no-obsolete\n"
        "           Drop all obsolete strings.\n"
        "    -silent\n"
        "           Do not explain what is being done.\n"
        "    -no-sort\n"
        "           Do not sort contexts in .ts files.\n"
        "    -locations {absolute|relative|none}\n"
        "           Specify/override how source code references are saved in ts files.\n"
        "           Default is absolute.\n"
        "    -disable-heuristic {sametext|similartext|number}\n"
        "           Disable the named merge heuristic. Can be specified multiple times.\n"
        "    -source-language <language>[_<region>]\n"
        "           Specify/override the language of the source strings. Defaults to\n"
        "           POSIX if not specified and the file does not name it yet.\n"
        "    -target-language <language>[_<region>]\n"
        "           Specify/override the language of the translation.\n"
        "           The target language is guessed from the file name if this option\n"
        "           is not specified and the file contents name no language yet.\n"));
}

CommandLineResult readCommandLine(const QStringList &arguments, UpdateRequest &request)
{
    // Starts with source mode and the result Run. Flags are changed in place, so those the caller
    // has set in request act as the defaults.
    UpdateReading reading { &request };
    readOptions(arguments, 0, updateOptions, updateRules, reading);
    // Still Run if no handler ended the reading; after a failure the request may be partly filled.
    return reading.result;
}
