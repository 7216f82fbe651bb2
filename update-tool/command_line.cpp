// Argument reading of phrasegrab.
#include "update-tool/command_line.h"

#include "catalog/format_registry.h"
#include "catalog/warning_channel.h"
#include "update-tool/source_scan.h"

#include "phrase_version.h"

#include <QFileInfo>

namespace {

bool hasRegisteredExtension(const QString &fileName)
{
    for (const FormatHandler &handler : formatHandlers()) {
        if (fileName.endsWith(QLatin1Char('.') + handler.extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// False after printing an error.
bool acceptTsFile(const QString &argument, UpdateRequest &request)
{
    if (!hasRegisteredExtension(argument)) {
        printWarning(QStringLiteral("phrasegrab error: File '%1' has no recognized extension\n")
                         .arg(argument));
        return false;
    }
    const QFileInfo info(argument);
    if (info.exists() && !info.isWritable()) {
        printWarning(QStringLiteral("phrasegrab warning: For some reason, '%1' is not writable.\n")
                         .arg(argument));
        request.skippedTsFile = true;
        return true;
    }
    request.tsFiles.append(info.absoluteFilePath());
    return true;
}

// False after printing an error.
bool acceptSourcePath(const QString &argument, UpdateRequest &request)
{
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
    if (request.flags.testFlag(UpdateFlag::Verbose))
        printWarning(QStringLiteral("Scanning directory '%1'...").arg(argument));
    request.sourceDirectory = info.canonicalFilePath();
    if (!scanSourceTree(request.sourceDirectory, request.sourceFiles, &request.otherTemplates,
            request.excludePatterns))
        request.scanIncomplete = true;
    return true;
}

void missingParameter(const QString &option)
{
    printWarning(QStringLiteral("The option %1 requires a parameter.").arg(option));
}

} // namespace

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
    bool tsMode = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasParameter = i + 1 < arguments.size();
        if (argument == QLatin1String("-help") || argument == QLatin1String("--help")
            || argument == QLatin1String("-h")) {
            showUsage();
            return CommandLineResult::ExitSuccess;
        } else if (argument == QLatin1String("-version")
            || argument == QLatin1String("--version")) {
            printToolVersion("phrasegrab");
            return CommandLineResult::ExitSuccess;
        } else if (argument == QLatin1String("-no-obsolete")
            || argument == QLatin1String("-noobsolete")) {
            request.flags |= UpdateFlag::DropObsolete;
        } else if (argument == QLatin1String("-silent")) {
            request.flags &= ~UpdateFlags(UpdateFlag::Verbose);
        } else if (argument == QLatin1String("-verbose")) {
            request.flags |= UpdateFlag::Verbose;
        } else if (argument == QLatin1String("-no-sort") || argument == QLatin1String("-nosort")) {
            request.flags |= UpdateFlag::NoContextSort;
        } else if (argument == QLatin1String("-check")) {
            request.flags |= UpdateFlag::CheckOnly;
        } else if (argument == QLatin1String("-target-language")
            || argument == QLatin1String("-source-language")) {
            if (!hasParameter) {
                missingParameter(argument);
                return CommandLineResult::ExitFailure;
            }
            const QString &code = arguments.at(++i);
            if (argument == QLatin1String("-target-language"))
                request.targetLanguage = code;
            else
                request.sourceLanguage = code;
        } else if (argument == QLatin1String("-disable-heuristic")) {
            if (!hasParameter) {
                missingParameter(argument);
                return CommandLineResult::ExitFailure;
            }
            const QString &name = arguments.at(++i);
            if (name == QLatin1String("sametext")) {
                request.flags &= ~UpdateFlags(UpdateFlag::SameText);
            } else if (name == QLatin1String("similartext")) {
                request.flags &= ~UpdateFlags(UpdateFlag::SimilarText);
            } else if (name == QLatin1String("number")) {
                request.flags &= ~UpdateFlags(UpdateFlag::Number);
            } else {
                printWarning(
                    QStringLiteral("Invalid heuristic name passed to -disable-heuristic."));
                return CommandLineResult::ExitFailure;
            }
        } else if (argument == QLatin1String("-locations")) {
            if (!hasParameter) {
                missingParameter(argument);
                return CommandLineResult::ExitFailure;
            }
            const QString &style = arguments.at(++i);
            if (style == QLatin1String("none")) {
                request.flags |= UpdateFlag::LocationsNone;
            } else if (style == QLatin1String("relative")) {
                request.flags |= UpdateFlag::LocationsRelative;
            } else if (style == QLatin1String("absolute")) {
                request.flags |= UpdateFlag::LocationsAbsolute;
            } else {
                printWarning(QStringLiteral("Invalid parameter passed to -locations."));
                return CommandLineResult::ExitFailure;
            }
        } else if (argument == QLatin1String("-exclude")) {
            if (!hasParameter) {
                missingParameter(argument);
                return CommandLineResult::ExitFailure;
            }
            const QString &text = arguments.at(++i);
            ExcludePattern pattern;
            if (!parseExcludePattern(text, &pattern)) {
                printWarning(QStringLiteral("Invalid pattern '%1' passed to -exclude.").arg(text));
                return CommandLineResult::ExitFailure;
            }
            request.excludePatterns.append(pattern);
            if (!request.sourceDirectory.isEmpty()) {
                dropExcludedFiles(request.sourceDirectory, { pattern }, request.sourceFiles,
                    &request.otherTemplates);
            }
        } else if (argument == QLatin1String("-ts")) {
            tsMode = true;
        } else if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            printWarning(QStringLiteral("Unrecognized option '%1'").arg(argument));
            return CommandLineResult::ExitFailure;
        } else {
            ++request.fileArgumentCount;
            const bool accepted
                = tsMode ? acceptTsFile(argument, request) : acceptSourcePath(argument, request);
            if (!accepted)
                return CommandLineResult::ExitFailure;
        }
    }
    return CommandLineResult::Run;
}
