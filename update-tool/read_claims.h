// SPDX-License-Identifier: Apache-2.0
// ReadClaims: who reads which TS file, when the files are read on a thread
// of their own while the sources are scanned and the update may need a file
// that thread is still reading. Each file is read by the one thread that
// claims it first; the others wait until it is read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class ReadClaims {
public:
    explicit ReadClaims(size_t count);

    // True when the caller is to read file i: nobody has claimed it yet.
    bool claim(size_t i);
    // File i, claimed by the caller, is read.
    void markRead(size_t i);
    // Returns once file i, claimed by another thread, is read; what that
    // thread wrote before markRead is then visible.
    void waitUntilRead(size_t i);

private:
    enum State : int { Unclaimed, Reading, Read };
    std::vector<std::atomic<int>> m_states;
    std::mutex m_mutex;
    std::condition_variable m_read;
};
