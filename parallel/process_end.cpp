// SPDX-License-Identifier: Apache-2.0
// The process end that leaves the release of the memory to a helper
// (process_end.h): a process made with clone(CLONE_VM), which shares the
// tool's memory without being one of its threads.
#include "parallel/process_end.h"

#include "parallel/parallel_work.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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
// library (no failing call sets errno, and every signal is blocked). Its
// stack and the pipe's ends lie in memory that is never freed: the process
// ends with the helper.
struct HelperStart {
    int ends[2] = { -1, -1 };
    alignas(64) char stack[16 * 1024];
};

int awaitToolEnd(void *argument)
{
    const HelperStart &start = *static_cast<const HelperStart *>(argument);
    ::close(start.ends[1]);
    // The tool's copy of the other end closes when the last of its threads
    // ends, and each lets go of the shared memory before its files: end of
    // file here means the helper holds the memory alone.
    char byte;
    while (::read(start.ends[0], &byte, 1) > 0) { }
    return 0;
}

// Valgrind, which cannot run a process that shares memory without being a
// thread, ends the program at the attempt; it preloads its libraries into
// every program it runs.
bool underValgrind()
{
    const char *preloaded = std::getenv("LD_PRELOAD");
    return preloaded && std::strstr(preloaded, "/vgpreload");
}

// Starts the helper; false when it could not be made.
bool handMemoryToHelper()
{
    if (underValgrind())
        return false;
    auto *start = new (std::nothrow) HelperStart;
    if (!start)
        return false;
    // The helper gets a copy of the descriptors: the tool's standard streams
    // become /dev/null first, so that nobody reading them waits for the
    // helper. Nothing is written after this. The pipe comes after them, so
    // that its ends are none of the three even where the tool was started
    // without them.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return false;
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        ::dup2(null, descriptor);
    if (::pipe2(start->ends, O_CLOEXEC) != 0)
        return false;
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    return ::clone(awaitToolEnd, start->stack + sizeof start->stack, CLONE_VM | SIGCHLD, start) > 0;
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
