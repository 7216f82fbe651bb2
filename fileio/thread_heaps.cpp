// SPDX-License-Identifier: Apache-2.0
// The heap growth step of the GNU C library's allocator; other C libraries
// keep their own behaviour.
#include "fileio/thread_heaps.h"

// Any header of the C library says whether it is GNU's.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

void growThreadHeapsInLargeSteps(qsizetype step)
{
#if defined(__GLIBC__)
    // A new thread heap starts this much larger than its first request, so
    // that the heaps of a run on all cores are rarely grown again.
    mallopt(M_TOP_PAD, int(step));
#else
    Q_UNUSED(step);
#endif
}

void populatePages(void *begin, qsizetype size)
{
#if defined(MADV_POPULATE_WRITE)
    if (size <= 0)
        return;
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    char *const bytes = static_cast<char *>(begin);
    const quintptr intoFirstPage = quintptr(bytes) % page;
    char *const first = bytes + (intoFirstPage ? page - intoFirstPage : 0);
    char *const end = bytes + size - quintptr(bytes + size) % page;
    // A system without the call (before Linux 5.14) refuses it, and the
    // pages come one fault at a time as before.
    if (first < end)
        (void)::madvise(first, size_t(end - first), MADV_POPULATE_WRITE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(size);
#endif
}
