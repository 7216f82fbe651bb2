// SPDX-License-Identifier: Apache-2.0
// The out-of-memory handlers. They allocate nothing: the text is written
// with write(2) in two pieces.
#include "fileio/out_of_memory.h"

#include "fileio/write_all.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

namespace {

// Ends the process inside the failing operator new, so no std::bad_alloc is thrown from there.
// _exit runs no destructors or atexit handlers, which might allocate again.
[[noreturn]] void reportOutOfMemory()
{
    const char *program = program_invocation_short_name;
    static const char suffix[] = " error: out of memory\n";
    if (writeAll(STDERR_FILENO, program, qint64(std::strlen(program))))
        writeAll(STDERR_FILENO, suffix, sizeof suffix - 1);
    ::_exit(1);
}

[[noreturn]] void terminateHandler()
{
    // Null when terminate was called with no exception in flight; otherwise rethrowing is how its
    // type is learnt. Anything but std::bad_alloc falls through to the abort.
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc &) {
            reportOutOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

} // namespace

void installOutOfMemoryHandler()
{
    std::set_new_handler(reportOutOfMemory);
    std::set_terminate(terminateHandler);
}
