// SPDX-License-Identifier: Apache-2.0
// The process end that leaves the release of the memory to a helper
// (process_end.h): a process made with clone(CLONE_VM), which shares the
// tool's memory without being one of its threads.
#include "parallel/process_end.h"

#include "parallel/parallel_work.h"

#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool racesCheckedAtExit = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool racesCheckedAtExit = true;
#else
constexpr bool racesCheckedAtExit = false;
#endif
#else
constexpr bool racesCheckedAtExit = false;
#endif

#if defined(__linux__)

// The helper runs on the tool's memory with the tool's thread pointer, so
// it keeps to a stack of its own and to calls that touch no state of the C
// library (no failing call sets errno, and every signal is blocked).
alignas(64) char helperStack[16 * 1024];
int toolEnds[2] = { -1, -1 };

int awaitToolEnd(void *)
{
    ::close(toolEnds[1]);
    // The tool's copy of the other end closes when the last of its threads
    // ends, and each lets go of the shared memory before its files: end of
    // file here means the helper holds the memory alone.
    char byte;
    while (::read(toolEnds[0], &byte, 1) > 0) { }
    return 0;
}

// Starts the helper; false when it could not be made.
bool handMemoryToHelper()
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return false;
    if (::pipe2(toolEnds, O_CLOEXEC) != 0) {
        ::close(null);
        return false;
    }
    // The helper gets a copy of the descriptors: the tool's standard streams
    // become /dev/null first, so that nobody reading them waits for the
    // helper. Nothing is written after this.
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        ::dup2(null, descriptor);
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    return ::clone(awaitToolEnd, helperStack + sizeof helperStack, CLONE_VM | SIGCHLD, nullptr) > 0;
}

#endif

} // namespace

int endProcess(int status)
{
    std::fflush(nullptr);
    if (leaksCheckedAtExit || racesCheckedAtExit)
        return status;
#if defined(__linux__)
    // Without a helper the tool releases its memory itself.
    handMemoryToHelper();
    ::_exit(status);
#else
    std::exit(status);
#endif
}
