// SPDX-License-Identifier: Apache-2.0
// The phraseconvert arguments, read against the option table.
#include "convert-tool/convert_options.h"

#include "command-line/option_table.h"

#include <QStringList>

namespace {

// Reads the phraseconvert command line into a ConvertSettings by giving readOptions a table of
// options and a set of rules. ConvertReading is the state they share: setters write through its
// settings pointer, while command and fileCount record how the reading ended and how many file
// names came. Whatever ends the reading early goes through endWith, so parseConvertArguments can
// return the stored command when readOptions gives false. After a complete reading the number of
// file names alone decides between Run and UsageError.
struct ConvertReading {
    ConvertSettings *settings;
    ConvertCommand command = ConvertCommand::Run;
    int fileCount = 0;
};

// Returns false so that a setter can name the outcome and end the reading in one statement. The
// first outcome wins because nothing is read after it: "-help -bogus" gives ShowHelp, "-bogus
// -help" gives UsageError.
bool endWith(ConvertReading &reading, ConvertCommand command)
{
    reading.command = command;
    return false;
}

// The member to set is a template argument, so each instance is a plain function that fits the
// table's apply pointer without capturing anything. The value is stored as given, and a repeated
// option keeps the last one.
template <QString ConvertSettings::*setting>
bool setText(ConvertReading &reading, const QString &value, qsizetype)
{
    reading.settings->*setting = value;
    return true;
}

const CommandLineOption<ConvertReading> convertOptions[] = {
    { QLatin1String("-help"), OptionParameter::None,
        [](ConvertReading &reading, const QString &, qsizetype) {
            return endWith(reading, ConvertCommand::ShowHelp);
        } },
    { QLatin1String("--help"), OptionParameter::None,
        [](ConvertReading &reading, const QString &, qsizetype) {
            return endWith(reading, ConvertCommand::ShowHelp);
        } },
    { QLatin1String("-version"), OptionParameter::None,
        [](ConvertReading &reading, const QString &, qsizetype) {
            return endWith(reading, ConvertCommand::ShowVersion);
        } },
    { QLatin1String("--version"), OptionParameter::None,
        [](ConvertReading &reading, const QString &, qsizetype) {
            return endWith(reading, ConvertCommand::ShowVersion);
        } },
    { QLatin1String("-if"), OptionParameter::Required, setText<&ConvertSettings::inputFormat> },
    { QLatin1String("-of"), OptionParameter::Required, setText<&ConvertSettings::outputFormat> },
    { QLatin1String("-target-language"), OptionParameter::Required,
        setText<&ConvertSettings::targetLanguage> },
    { QLatin1String("-source-language"), OptionParameter::Required,
        setText<&ConvertSettings::sourceLanguage> },
    { QLatin1String("-no-obsolete"), OptionParameter::None,
        [](ConvertReading &reading, const QString &, qsizetype) {
            reading.settings->dropObsolete = true;
            return true;
        } },
};

const CommandLineRules<ConvertReading> convertRules = {
    true, // "-" is standard input or output
    [](ConvertReading &reading, const QString &) { endWith(reading, ConvertCommand::UsageError); },
    [](ConvertReading &reading, const QString &) { endWith(reading, ConvertCommand::UsageError); },
    [](ConvertReading &reading, const QString &argument, qsizetype) {
        // The first plain argument is the input and the second the output, wherever options stand
        // between them. A third is refused here, before it could overwrite the output name.
        if (reading.fileCount == 2)
            return endWith(reading, ConvertCommand::UsageError);
        (reading.fileCount == 0 ? reading.settings->inputFileName
                                : reading.settings->outputFileName)
            = argument;
        ++reading.fileCount;
        return true;
    },
};

} // namespace

ConvertCommand parseConvertArguments(const QStringList &arguments, ConvertSettings *settings)
{
    ConvertReading reading { settings };
    // Settings read before an early end stay written. An empty argument list counts as completely
    // read, with no file names, and so ends as a usage error below.
    if (!readOptions(arguments, 1, convertOptions, convertRules, reading))
        return reading.command;
    // command is still Run at this point, so too few names must be caught by the count: "a.ts"
    // alone leaves it at 1.
    return reading.fileCount == 2 ? ConvertCommand::Run : ConvertCommand::UsageError;
}

QString convertUsageText()
{
    return QStringLiteral(
        "Usage:\n"
        "    phraseconvert [options] input-file output-file\n"
        "\n"
        "Converts a translation file into another format without an update.\n"
        "The formats follow from the file names (.ts, .ts11, .po, .pot, .phm, ...);\n"
        "\"-\" is standard input or output.\n"
        "\n"
        "Options:\n"
        "    -help  Display this information and exit.\n"
        "    -version\n"
        "           Display the version and exit.\n"
        "    -if <format>\n"
        "           Read the input file in this format (ts, po, ...).\n"
        "    -of <format>\n"
        "           Write the output file in this format (ts, ts11, ts20, po, pot, phm).\n"
        "    -no-obsolete\n"
        "           Leave obsolete messages out.\n"
        "    -target-language <language>[_<region>]\n"
        "           Set the target language of the output file.\n"
        "    -source-language <language>[_<region>]\n"
        "           Set the source language of the output file.\n");
}
