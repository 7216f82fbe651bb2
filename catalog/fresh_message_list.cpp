// SPDX-License-Identifier: Apache-2.0
// The list of default messages made on several threads (fresh_message_list.h).
#include "catalog/fresh_message_list.h"

#include "fileio/thread_heaps.h"
#include "parallel/parallel_work.h"

// Reserves the block, lets parallel parts run populatePages over separate byte ranges of it, then
// constructs the messages in place with resize.
void makeFreshMessageList(
    QList<CatalogMessage> &list, qsizetype count, const Jobs &jobs, qsizetype room)
{
    list.reserve(count + room);
    char *const memory = reinterpret_cast<char *>(list.data());
    const qsizetype bytes = count * qsizetype(sizeof(CatalogMessage));
    const qsizetype parts = resolvedJobCount(jobs);
    // With 8 bytes and 4 parts the share is 3: ranges of 3, 3 and 2 bytes, and nothing for the
    // last part.
    const qsizetype share = bytes / parts + 1;
    runEach(parts, jobs, [&](qsizetype part) {
        const qsizetype from = part * share;
        if (from < bytes)
            populatePages(memory + from, qMin(share, bytes - from));
    });
    list.resize(count);
}
