// SPDX-License-Identifier: Apache-2.0
// Decoding of the program's arguments, refusing those that would not name a
// file exactly.
#include "command-line/program_arguments.h"

#include "catalog/warning_channel.h"

#include <QFile>

bool readProgramArguments(int argc, char **argv, const char *tool, QStringList *arguments)
{
    arguments->clear();
    arguments->reserve(argc);
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString argument = QFile::decodeName(bytes);
        if (QFile::encodeName(argument) != bytes) {
            printWarning(QStringLiteral("%1 error: the argument '%2' is not valid UTF-8, so it "
                                        "cannot name a file exactly\n")
                             .arg(QLatin1String(tool), argument));
            return false;
        }
        arguments->append(argument);
    }
    return true;
}
