// SPDX-License-Identifier: Apache-2.0
// Keeping a file size limit (ulimit -f) a failed write: by default the
// kernel kills a process whose write passes the limit (SIGXFSZ), with no
// message and the temporary file of the save left behind. With the signal
// ignored, the write fails with EFBIG and the save reports "File too large"
// and cleans up after itself.
#pragma once

// Ignores SIGXFSZ for the process. Called first by each main.
void ignoreFileSizeSignal();
