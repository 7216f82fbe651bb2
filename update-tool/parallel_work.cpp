// Work spread over threads for the scan.
#include "update-tool/parallel_work.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

void runEach(qsizetype count, int jobs, const std::function<void(qsizetype)> &work)
{
    const qsizetype threadCount = std::min(qsizetype(resolvedJobCount(jobs)), count);
    std::atomic<qsizetype> next { 0 };
    auto run = [&] {
        for (qsizetype i; (i = next++) < count;)
            work(i);
    };
    std::vector<std::thread> helpers;
    for (qsizetype i = 1; i < threadCount; ++i)
        helpers.emplace_back(run);
    run();
    for (std::thread &helper : helpers)
        helper.join();
}

void runInOrder(qsizetype count, int jobs, qsizetype window,
    const std::function<void(qsizetype)> &produce, const std::function<void(qsizetype)> &consume)
{
    const qsizetype threadCount = std::min(qsizetype(resolvedJobCount(jobs)), count);
    if (threadCount <= 1) {
        for (qsizetype i = 0; i < count; ++i) {
            produce(i);
            consume(i);
        }
        return;
    }
    window = std::max(window, threadCount);
    // The first index is produced here before any worker starts, so that
    // state made on first use (Qt's codec tables, say) is made on one thread
    // and only read by the others.
    produce(0);
    // The counters and marks are atomics, so that a thread takes the mutex
    // only to sleep or to wake a sleeper: with many small files a mutex
    // taken for every one of them costs more than the files.
    std::atomic<qsizetype> nextToProduce { 1 };
    std::atomic<qsizetype> nextToConsume { 0 };
    std::atomic<int> workersWaiting { 0 };
    std::unique_ptr<std::atomic<bool>[]> produced(new std::atomic<bool>[size_t(count)]);
    for (qsizetype i = 0; i < count; ++i)
        produced[size_t(i)] = i == 0;
    std::mutex mutex;
    std::condition_variable resultReady;
    std::condition_variable roomFree;
    auto worker = [&] {
        for (qsizetype i; (i = nextToProduce++) < count;) {
            if (i >= nextToConsume + window) {
                std::unique_lock<std::mutex> lock(mutex);
                ++workersWaiting;
                roomFree.wait(lock, [&] { return i < nextToConsume + window; });
                --workersWaiting;
            }
            produce(i);
            produced[size_t(i)] = true;
            // The consumer looks at the mark under the mutex before it
            // sleeps, and at nextToConsume only after its store.
            if (i == nextToConsume) {
                const std::lock_guard<std::mutex> lock(mutex);
                resultReady.notify_one();
            }
        }
    };
    std::vector<std::thread> workers;
    for (qsizetype i = 0; i < threadCount; ++i)
        workers.emplace_back(worker);
    for (qsizetype i = 0; i < count; ++i) {
        if (!produced[size_t(i)]) {
            std::unique_lock<std::mutex> lock(mutex);
            resultReady.wait(lock, [&] { return bool(produced[size_t(i)]); });
        }
        consume(i);
        ++nextToConsume;
        if (workersWaiting > 0) {
            const std::lock_guard<std::mutex> lock(mutex);
            roomFree.notify_all();
        }
    }
    for (std::thread &thread : workers)
        thread.join();
}
