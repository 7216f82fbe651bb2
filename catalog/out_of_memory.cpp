// The out-of-memory handlers. They allocate nothing: the text is put
// together in a fixed buffer and written with write(2).
#include "catalog/out_of_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

namespace {

// Ends the process with a short message on standard error when memory runs out, whether operator
// new calls the handler or an uncaught std::bad_alloc reaches std::terminate.
[[noreturn]] void reportOutOfMemory()
{
    char text[256];
    const char *program = program_invocation_short_name;
    // A long name is cut to 216 bytes; the 22 of the suffix make 238, within the 256 of the
    // buffer.
    size_t length = std::min(std::strlen(program), sizeof text - 40);
    std::memcpy(text, program, length);
    const char suffix[] = " error: out of memory\n";
    std::memcpy(text + length, suffix, sizeof suffix - 1);
    length += sizeof suffix - 1;
    for (size_t done = 0; done < length;) {
        const ssize_t written = ::write(STDERR_FILENO, text + done, length - done);
        if (written <= 0 && errno != EINTR)
            break;
        if (written > 0)
            done += size_t(written);
    }
    ::_exit(1);
}

[[noreturn]] void terminateHandler()
{
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc &) {
            reportOutOfMemory();
        } catch (...) {
        }
    }
    // Reached for other exceptions, which the empty catch swallows, and for a terminate call with
    // no exception in flight.
    std::abort();
}

} // namespace

void installOutOfMemoryHandler()
{
    std::set_new_handler(reportOutOfMemory);
    std::set_terminate(terminateHandler);
}
