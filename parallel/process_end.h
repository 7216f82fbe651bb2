// SPDX-License-Identifier: Apache-2.0
// The end of a tool's process once its work is done and its output is out.
//
// A run leaves its catalogues to the exit (RunEnd::LeaveToExit), and the
// kernel's release of their pages is part of the exit that the caller waits
// for: on a virtual machine about 0.25 ms per MB, 60 to 100 ms for ten TS
// files updated at once, one core at a time. The process instead hands its
// address space to a small helper process that shares it and ends only when
// every thread of the tool has ended; the helper's end releases the pages
// while whoever waits for the tool goes on. The output files, the exit
// status and what was printed are those of a plain exit; the helper's
// standard streams are /dev/null, so a pipe reading the tool's output ends
// with the tool. Where the helper cannot be made, the process ends as usual.
#pragma once

// Flushes the C streams and ends the process with status. Returns status
// only in builds that check for leaks or races at the exit, which must end
// the usual way: main then returns it.
int endProcess(int status);
