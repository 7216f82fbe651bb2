// SPDX-License-Identifier: Apache-2.0
// The program's arguments as the tools read them. An argument is decoded the
// way Qt decodes file names (UTF-8); bytes that are not valid UTF-8 would
// come out as replacement characters, and the decoded name would then open
// or create another file than the one the user named. Such an argument is
// refused, so that no tool ever writes a file that was not named.
#pragma once

#include <QString>
#include <QStringList>

// The arguments, program name first, in *arguments; false after printing
// "<tool> error: the argument '<decoded>' is not valid UTF-8, so it cannot
// name a file exactly\n" for the first argument whose bytes the decoding does
// not give back.
bool readProgramArguments(int argc, char **argv, const char *tool, QStringList *arguments);
