// SPDX-License-Identifier: Apache-2.0
// Entry of phrasegrab, the update tool: hands the arguments to the run.
#include "update-tool/update_tool.h"

#include "command-line/program_arguments.h"
#include "fileio/file_size_signal.h"
#include "fileio/out_of_memory.h"
#include "parallel/process_end.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    installOutOfMemoryHandler();
    ignoreFileSizeSignal();
    QCoreApplication application(argc, argv);
    QStringList arguments;
    if (!readProgramArguments(argc, argv, "phrasegrab", &arguments))
        return 1;
    return endProcess(runUpdateTool(arguments.mid(1), RunEnd::LeaveToExit));
}
