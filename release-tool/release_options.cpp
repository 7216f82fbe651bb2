// First and second pass over the phrasebake arguments.
#include "release-tool/release_options.h"

ReleaseCommand parseReleaseArguments(const QStringList &arguments, ReleaseSettings *settings)
{
    if (arguments.size() < 2)
        return ReleaseCommand::UsageError;
    QStringList tsFiles;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("-help") || argument == QLatin1String("--help"))
            return ReleaseCommand::ShowHelp;
        if (argument == QLatin1String("-version") || argument == QLatin1String("--version"))
            return ReleaseCommand::ShowVersion;
        if (argument == QLatin1String("-removeidentical")) {
            settings->removeIdentical = true;
        } else if (argument == QLatin1String("-nounfinished")) {
            settings->ignoreUnfinished = true;
        } else if (argument == QLatin1String("-phparray")) {
            settings->phpArray = true;
        } else if (argument == QLatin1String("-silent")) {
            settings->verbose = false;
        } else if (argument == QLatin1String("-verbose")) {
            settings->verbose = true;
        } else if (argument == QLatin1String("-phm")) {
            if (i + 1 == arguments.size())
                return ReleaseCommand::UsageError;
            // The value is taken whatever it looks like, even "-help".
            settings->phmOutputName = arguments.at(++i);
        } else if (argument == QLatin1String("-placeholders")) {
            const QString mode = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
            if (mode == QLatin1String("warn"))
                settings->placeholderCheck = PlaceholderCheck::Warn;
            else if (mode == QLatin1String("error"))
                settings->placeholderCheck = PlaceholderCheck::Error;
            else
                return ReleaseCommand::UsageError;
            settings->optionValuePositions.append(++i);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            return ReleaseCommand::UsageError;
        } else {
            ++settings->tsFileCount;
            tsFiles.append(argument);
        }
    }
    settings->phmOutputIsTsFile
        = !settings->phmOutputName.isEmpty() && tsFiles.contains(settings->phmOutputName);
    return settings->tsFileCount == 0 ? ReleaseCommand::UsageError : ReleaseCommand::Run;
}

QStringList releaseInputFiles(const QStringList &arguments, const ReleaseSettings &settings)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-')) && argument != settings.phmOutputName
            && !settings.optionValuePositions.contains(i))
            files.append(argument);
    }
    return files;
}

QString releaseUsageText()
{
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
