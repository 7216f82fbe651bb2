// SPDX-License-Identifier: Apache-2.0
// phraseconvert: converts a translation file into another format.
#include "convert-tool/convert_flow.h"

#include "command-line/program_arguments.h"
#include "fileio/file_size_signal.h"
#include "fileio/out_of_memory.h"

#include <QCoreApplication>

// Sets up the process, decodes the arguments and hands them to runConvert, whose result is the
// exit status; arguments that cannot be decoded exactly end with status 1.
int main(int argc, char *argv[])
{
    installOutOfMemoryHandler();
    ignoreFileSizeSignal();
    QCoreApplication application(argc, argv);
    QStringList arguments;
    if (!readProgramArguments(argc, argv, "phraseconvert", &arguments))
        return 1;
    return runConvert(arguments);
}
