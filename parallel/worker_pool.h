// SPDX-License-Identifier: Apache-2.0
// WorkerPool: threads kept for the parallel work of one run.
//
// Each piece of parallel work (parallel_work.h) started its helper threads
// and ended them when it was done. On a virtual machine starting fifteen
// threads took up to 5 ms while other threads faulted pages in, and a lone
// TS file's update does that about twenty times after the scan. A run keeps
// one pool instead; its pieces of work take idle threads from it, and start
// a new one only when none is idle, so that work within work never waits
// for a thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    WorkerPool() = default;
    // Ends the threads; no task may be running then.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Runs work on an idle thread of the pool, or on a new one, then done
    // there, once the thread counts as idle again: work that starts more
    // work as soon as done tells it so takes the same threads again instead
    // of new ones.
    void start(std::function<void()> work, std::function<void()> done);

private:
    struct Task {
        std::function<void()> work;
        std::function<void()> done;
    };
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::vector<std::thread> m_threads;
    // Threads waiting for a task, or about to.
    size_t m_idle = 0;
    bool m_ending = false;
};
