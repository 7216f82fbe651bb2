// SPDX-License-Identifier: Apache-2.0
// Claims on the TS files' reading (read_claims.h).
#include "update-tool/read_claims.h"

ReadClaims::ReadClaims(size_t count)
    : m_states(count)
{
    for (std::atomic<int> &state : m_states)
        state = Unclaimed;
}

bool ReadClaims::claim(size_t i)
{
    int expected = Unclaimed;
    // Of several threads claiming i at once, one exchange succeeds; the rest get false.
    return m_states[i].compare_exchange_strong(expected, Reading);
}

void ReadClaims::markRead(size_t i)
{
    // Held though the state is atomic: a waiter between its test and its sleep would otherwise
    // miss the notification.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_states[i] = Read;
    m_read.notify_all();
}

void ReadClaims::waitUntilRead(size_t i)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_read.wait(lock, [&] { return m_states[i] == Read; });
}
