// SPDX-License-Identifier: Apache-2.0
// Command lines as tables: each tool lists its options as rows (name, whether
// the option takes a parameter, what it sets) and hands the arguments to
// readOptions, which walks them left to right:
//
// - an argument equal to a row's name applies that row; a row that takes a
//   parameter consumes the next argument whatever it looks like ("-phm -help"
//   names the file "-help"), and when there is no next argument the tool's
//   missingParameter reaction ends the reading;
// - any other argument beginning with '-' is an unknown option, which ends
//   the reading (a lone "-" is a plain argument where the tool says so,
//   standard input or output);
// - everything else is a plain argument, handed over in order.
//
// Names are compared exactly and case-sensitively; an alias is a row of its
// own with the same setter. A setter or the plain-argument reaction returning
// false ends the reading at once; the tool's reading state records why
// (help shown, a bad value reported, ...).
#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <cstddef>

enum class OptionParameter {
    None,
    Required, // the next argument, whatever it looks like
};

template <typename Reading> struct CommandLineOption {
    QLatin1String name;
    OptionParameter parameter;
    // Applies the option to the reading state; parameter is empty and
    // parameterIndex -1 for an option without a parameter. False ends the
    // reading.
    bool (*apply)(Reading &reading, const QString &parameter, qsizetype parameterIndex);
};

// The tool's reactions to what is not one of its options.
template <typename Reading> struct CommandLineRules {
    // Whether a lone "-" is a plain argument rather than an unknown option.
    bool loneDashIsPlain;
    // An option that takes a parameter was the last argument; the reading ends.
    void (*missingParameter)(Reading &reading, const QString &option);
    // An argument that begins with '-' and names no option; the reading ends.
    void (*unknownOption)(Reading &reading, const QString &argument);
    // A plain argument at arguments[index]; false ends the reading.
    bool (*plainArgument)(Reading &reading, const QString &argument, qsizetype index);
};

// Reads arguments[first...] against the table; true when every argument was
// read, false when a reaction or a setter ended the reading.
template <typename Reading, std::size_t optionCount>
bool readOptions(const QStringList &arguments, qsizetype first,
    const CommandLineOption<Reading> (&options)[optionCount],
    const CommandLineRules<Reading> &rules, Reading &reading)
{
    for (qsizetype i = first; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const CommandLineOption<Reading> *option = nullptr;
        for (const CommandLineOption<Reading> &row : options) {
            if (argument == row.name) {
                option = &row;
                break;
            }
        }
        if (option == nullptr) {
            const bool isOption = argument.startsWith(QLatin1Char('-'))
                && !(rules.loneDashIsPlain && argument.size() == 1);
            if (isOption) {
                rules.unknownOption(reading, argument);
                return false;
            }
            if (!rules.plainArgument(reading, argument, i))
                return false;
            continue;
        }
        if (option->parameter == OptionParameter::None) {
            if (!option->apply(reading, QString(), -1))
                return false;
            continue;
        }
        if (i + 1 == arguments.size()) {
            rules.missingParameter(reading, argument);
            return false;
        }
        ++i;
        if (!option->apply(reading, arguments.at(i), i))
            return false;
    }
    return true;
}
