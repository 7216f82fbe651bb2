// SPDX-License-Identifier: Apache-2.0
// Work spread over threads for both tools.
#include "parallel/parallel_work.h"

#include "parallel/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

int resolvedJobCount(int jobs)
{
    if (jobs > 0)
        return jobs;
    return int(std::max(1U, std::thread::hardware_concurrency()));
}

namespace {

// The helper threads of one piece of work: taken from the run's pool when
// there is one, else started here; wait() returns when all have finished.
class Helpers {
public:
    explicit Helpers(WorkerPool *pool)
        : m_pool(pool)
    {
    }
    Helpers(const Helpers &) = delete;
    Helpers &operator=(const Helpers &) = delete;
    ~Helpers() { wait(); }

    void start(const std::function<void()> &work)
    {
        if (!m_pool) {
            m_threads.emplace_back(work);
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_running;
        }
        m_pool->start(work, [this] {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_running == 0)
                m_finished.notify_all();
        });
    }
    void wait()
    {
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [this] { return m_running == 0; });
    }

private:
    WorkerPool *const m_pool;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_running = 0;
};

} // namespace

void runEach(qsizetype count, const Jobs &jobs, const std::function<void(qsizetype)> &work)
{
    const qsizetype threadCount = std::min(qsizetype(resolvedJobCount(jobs)), count);
    std::atomic<qsizetype> next { 0 };
    const std::function<void()> run = [&] {
        for (qsizetype i; (i = next++) < count;)
            work(i);
    };
    Helpers helpers(jobs.pool);
    for (qsizetype i = 1; i < threadCount; ++i)
        helpers.start(run);
    run();
    helpers.wait();
}

bool runInOrder(qsizetype count, const Jobs &jobs, qsizetype window,
    const std::function<void(qsizetype)> &produce, const std::function<bool(qsizetype)> &consume,
    bool firstAlone)
{
    const qsizetype threadCount = std::min(qsizetype(resolvedJobCount(jobs)), count);
    if (threadCount <= 1) {
        for (qsizetype i = 0; i < count; ++i) {
            produce(i);
            if (!consume(i))
                return false;
        }
        return true;
    }
    window = std::max(window, threadCount);
    const qsizetype wakeBatch = std::max(qsizetype(1), window / 2);
    // The first index is produced here before any helper starts, so that
    // state made on first use (Qt's codec tables, say) is made on one thread
    // and only read by the others.
    if (firstAlone)
        produce(0);
    const qsizetype firstOpen = firstAlone ? 1 : 0;
    // The counters and marks are atomics, so that a thread takes the mutex
    // only to sleep or to wake a sleeper. The calling thread produces too
    // whenever its next result is not ready: consuming is quick, and a
    // consumer that slept for every result would spend more time being
    // woken than the files take.
    std::atomic<qsizetype> nextToProduce { firstOpen };
    std::atomic<qsizetype> nextToConsume { 0 };
    std::atomic<int> helpersWaiting { 0 };
    // Set under the mutex, so that no helper misses it while going to sleep.
    std::atomic<bool> stopped { false };
    std::unique_ptr<std::atomic<bool>[]> produced(new std::atomic<bool>[size_t(count)]);
    for (qsizetype i = 0; i < count; ++i)
        produced[size_t(i)] = i < firstOpen;
    std::mutex mutex;
    std::condition_variable resultReady;
    std::condition_variable roomFree;
    const auto markProduced = [&](qsizetype i) {
        produced[size_t(i)] = true;
        // The consumer looks at the mark under the mutex before it sleeps,
        // and at nextToConsume only after its store.
        if (i == nextToConsume) {
            const std::lock_guard<std::mutex> lock(mutex);
            resultReady.notify_one();
        }
    };
    const std::function<void()> helper = [&] {
        for (qsizetype i; !stopped && (i = nextToProduce++) < count;) {
            if (i >= nextToConsume + window) {
                std::unique_lock<std::mutex> lock(mutex);
                ++helpersWaiting;
                roomFree.wait(lock, [&] { return stopped || i < nextToConsume + window; });
                --helpersWaiting;
            }
            if (stopped)
                return;
            produce(i);
            markProduced(i);
        }
    };
    Helpers helpers(jobs.pool);
    for (qsizetype i = 1; i < threadCount; ++i)
        helpers.start(helper);
    bool consumedAll = true;
    for (qsizetype i = 0; i < count && consumedAll; ++i) {
        while (!produced[size_t(i)]) {
            qsizetype next = nextToProduce;
            if (next < count && next < i + window
                && nextToProduce.compare_exchange_strong(next, next + 1)) {
                produce(next);
                markProduced(next);
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex);
            // Helpers held back by the window may be what this result waits for.
            if (helpersWaiting > 0)
                roomFree.notify_all();
            resultReady.wait(lock, [&] { return bool(produced[size_t(i)]); });
        }
        consumedAll = consume(i);
        if (!consumedAll) {
            const std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
            roomFree.notify_all();
            break;
        }
        ++nextToConsume;
        // Waking every helper for each slot freed cost more than the results
        // themselves; they are woken when half of the window is free, and
        // always before this thread waits. A wake-up of a sleeping core
        // costs microseconds on a virtual machine: with an eighth, the
        // broadcasts took a tenth of the merging thread's time in a scan.
        if (helpersWaiting > 0 && (i + 1) % wakeBatch == 0) {
            const std::lock_guard<std::mutex> lock(mutex);
            roomFree.notify_all();
        }
    }
    helpers.wait();
    return consumedAll;
}

qsizetype chunkCount(qsizetype count, const Jobs &jobs, qsizetype leastChunk)
{
    return std::clamp(count / std::max(leastChunk, qsizetype(1)), qsizetype(1),
        4 * qsizetype(resolvedJobCount(jobs)));
}

void runChunks(qsizetype count, const Jobs &jobs, qsizetype leastChunk,
    const std::function<void(qsizetype, qsizetype, qsizetype)> &work,
    const std::function<void()> &alongside)
{
    const qsizetype chunks = chunkCount(count, jobs, leastChunk);
    const qsizetype first = alongside ? 1 : 0;
    runEach(first + chunks, jobs, [&](qsizetype item) {
        if (item < first) {
            alongside();
            return;
        }
        const qsizetype chunk = item - first;
        work(chunk, count * chunk / chunks, count * (chunk + 1) / chunks);
    });
}

QByteArray joinParts(const std::vector<QByteArray> &parts, const Jobs &jobs)
{
    if (parts.size() == 1)
        return parts.front();
    std::vector<qsizetype> offsets(parts.size() + 1, 0);
    for (size_t i = 0; i < parts.size(); ++i)
        offsets[i + 1] = offsets[i] + parts[i].size();
    QByteArray joined(offsets.back(), Qt::Uninitialized);
    char *const start = joined.data();
    runEach(qsizetype(parts.size()), jobs, [&](qsizetype i) {
        const QByteArray &part = parts[size_t(i)];
        std::memcpy(start + offsets[size_t(i)], part.constData(), size_t(part.size()));
    });
    return joined;
}
