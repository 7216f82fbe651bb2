// SPDX-License-Identifier: Apache-2.0
// phrasebake: compiles translated TS files into PHM files for PHP applications.
#include "release-tool/release_flow.h"

#include "command-line/program_arguments.h"
#include "fileio/file_size_signal.h"
#include "fileio/out_of_memory.h"
#include "fileio/thread_heaps.h"
#include "parallel/process_end.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    installOutOfMemoryHandler();
    ignoreFileSizeSignal();
    growThreadHeapsInLargeSteps();
    QCoreApplication application(argc, argv);
    QStringList arguments;
    if (!readProgramArguments(argc, argv, "phrasebake", &arguments))
        return 1;
    return endProcess(runRelease(arguments, RunEnd::LeaveToExit));
}
