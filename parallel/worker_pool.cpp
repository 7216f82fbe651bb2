// SPDX-License-Identifier: Apache-2.0
// The threads of one run (worker_pool.h).
#include "parallel/worker_pool.h"

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void WorkerPool::start(std::function<void()> work, std::function<void()> done)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_tasks.push_back({ std::move(work), std::move(done) });
    // Each task waiting has a waiting thread to take it, or gets a new one.
    if (m_tasks.size() <= m_idle) {
        lock.unlock();
        m_wake.notify_one();
        return;
    }
    m_threads.emplace_back([this] { serve(); });
}

void WorkerPool::serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_idle;
    for (;;) {
        m_wake.wait(lock, [this] { return !m_tasks.empty() || m_ending; });
        if (m_tasks.empty())
            return;
        --m_idle;
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task.work();
        lock.lock();
        ++m_idle;
        lock.unlock();
        task.done();
        // The task's captures go before the thread waits again.
        task = Task();
        lock.lock();
    }
}
