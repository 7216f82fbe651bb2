// SPDX-License-Identifier: Apache-2.0
// Ignoring SIGXFSZ (file_size_signal.h).
#include "fileio/file_size_signal.h"

#include <csignal>

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
