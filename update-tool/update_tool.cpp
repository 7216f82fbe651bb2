// The run of phrasegrab from arguments to exit status.
#include "update-tool/update_tool.h"

#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "update-tool/command_line.h"
#include "update-tool/extract_sources.h"
#include "update-tool/refresh_ts_files.h"
#include "update-tool/source_scan.h"

#include <algorithm>

int runUpdateTool(const QStringList &arguments)
{
    UpdateRequest request;
    switch (readCommandLine(arguments, request)) {
    case CommandLineResult::ExitSuccess:
        return 0;
    case CommandLineResult::ExitFailure:
        return 1;
    case CommandLineResult::Run:
        break;
    }

    MessageCatalog extracted;
    CatalogIoOptions loadOptions;
    const bool extractedAll = extractSources(
        buildSourcePairs(request.sourceFiles, &request.otherTemplates), extracted, loadOptions);
    // Messages of sources that could not be read look deleted; they become
    // obsolete, which keeps their translations, but are never dropped.
    const bool incomplete = request.scanIncomplete || !extractedAll;
    if (incomplete) {
        printWarning(QStringLiteral(
            "phrasegrab error: Not every source could be read; obsolete messages are kept.\n"));
        request.flags &= ~UpdateFlags(UpdateFlag::DropObsolete);
    }

    // A file named twice is updated once.
    QStringList tsFiles = request.tsFiles;
    std::sort(tsFiles.begin(), tsFiles.end());
    tsFiles.erase(std::unique(tsFiles.begin(), tsFiles.end()), tsFiles.end());

    bool refreshed = true;
    bool wouldChange = false;
    if (!tsFiles.isEmpty())
        refreshed = refreshTsFiles(extracted, tsFiles, request.sourceLanguage,
            request.targetLanguage, request.flags, &wouldChange);
    if (request.fileArgumentCount == 0) {
        showUsage();
        return 1;
    }
    if (!refreshed || incomplete || request.skippedTsFile)
        return 1;
    return wouldChange ? 2 : 0;
}
