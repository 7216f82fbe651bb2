// Ordered work: workers take the next item while the window allows, the
// calling thread waits for each item in turn.
#include "release-tool/ordered_work.h"

#include "catalog/warning_channel.h"

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The mutex guards every field. Workers and the calling thread wait on the same condition
// variable, each for a different condition.
struct SharedState {
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0; // the next item to prepare
    int finished = 0; // items finished so far
    bool stopped = false;
    std::vector<char> prepared;
    std::vector<QByteArray> printed;
};

void work(SharedState &state, int count, int window, const std::function<void(int)> &prepare)
{
    for (;;) {
        int item;
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            // With a window of 4 and 2 items finished, items up to index 5 may start. The item the
            // calling thread awaits is always inside the window, so the two sides cannot block
            // each other.
            state.changed.wait(lock, [&] {
                return state.stopped || state.next >= count || state.next < state.finished + window;
            });
            if (state.stopped || state.next >= count)
                return;
            item = state.next++;
        }
        QByteArray printed;
        {
            WarningBuffer buffer;
            // Runs without the lock, so that items are prepared in parallel.
            prepare(item);
            printed = buffer.takeText();
        }
        std::lock_guard<std::mutex> lock(state.mutex);
        state.printed[size_t(item)] = std::move(printed);
        state.prepared[size_t(item)] = 1;
        // Waking a single thread could pick a worker whose window is still full and leave the
        // calling thread asleep.
        state.changed.notify_all();
    }
}

} // namespace

bool runInOrder(int count, int threads, const std::function<void(int)> &prepare,
    const std::function<bool(int)> &finish)
{
    if (threads <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) {
            prepare(i);
            if (!finish(i))
                return false;
        }
        return true;
    }

    SharedState state;
    // Sized before any worker starts, since workers index into both vectors.
    state.prepared.resize(size_t(count));
    state.printed.resize(size_t(count));
    const int window = threads;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads && t < count; ++t)
        workers.emplace_back(work, std::ref(state), count, window, std::cref(prepare));

    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        QByteArray printed;
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            state.changed.wait(lock, [&] { return state.prepared[size_t(i)] != 0; });
            printed.swap(state.printed[size_t(i)]);
        }
        printCollectedWarnings(printed);
        ok = finish(i);
        std::lock_guard<std::mutex> lock(state.mutex);
        // Set together with stopped under one lock, so a worker that sees the window move also
        // sees the stop.
        state.finished = i + 1;
        state.stopped = !ok;
        state.changed.notify_all();
    }
    // The workers refer to state and prepare, so they must end before this returns; after a
    // failure, text from items still in progress is dropped unprinted.
    for (std::thread &worker : workers)
        worker.join();
    return ok;
}
