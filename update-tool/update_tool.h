// SPDX-License-Identifier: Apache-2.0
// One whole run of phrasegrab: read the command line, scan and extract the
// sources, update every TS file. main() only hands the arguments over.
#pragma once

#include "parallel/parallel_work.h"

#include <QStringList>

// The arguments after the program name; returns the exit status (0 success,
// 1 after any error or a failed load or save, or when no file was named).
// end says what becomes of the catalogues (main leaves them to the exit).
int runUpdateTool(const QStringList &arguments, RunEnd end = RunEnd::FreeValues);
