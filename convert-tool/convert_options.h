// SPDX-License-Identifier: Apache-2.0
// Command line of phraseconvert: the settings of one run.
//
//   phraseconvert [options] input-file output-file
//
// Arguments are compared exactly. -help (or --help), -version (or
// --version), an unknown argument beginning with '-' (a lone '-' is
// standard input or output), an option without its parameter and a third
// file name end the reading at once.
#pragma once

#include <QString>

struct ConvertSettings {
    QString inputFileName;
    QString outputFileName;
    QString inputFormat = QStringLiteral("auto"); // -if <format>
    QString outputFormat = QStringLiteral("auto"); // -of <format>
    bool dropObsolete = false; // -no-obsolete
    QString targetLanguage; // -target-language <code>; empty keeps the file's
    QString sourceLanguage; // -source-language <code>; empty keeps the file's
};

enum class ConvertCommand {
    Run, // convert the file
    ShowHelp, // print the usage text, exit status 0
    ShowVersion, // print name and version on standard output, exit status 0
    UsageError, // print the usage text, exit status 1
};

// Reads the arguments after the program name (arguments[0]). UsageError
// also when there are not exactly two file names.
ConvertCommand parseConvertArguments(const QStringList &arguments, ConvertSettings *settings);

// The usage text, ending in a newline of its own.
QString convertUsageText();
