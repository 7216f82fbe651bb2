// SPDX-License-Identifier: Apache-2.0
// The parallel work on a run's WorkerPool: work within work (as the merge
// builds an index beside its lookups) never waits for a thread, two
// threads can share the pool, and every index is run once, in the same
// order of results as without a pool.
#include "parallel/parallel_work.h"
#include "parallel/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Sums, in order of consumption, what nested pieces of work make: the
// outer ordered work, in each index runChunks, and in each chunk runEach.
std::vector<long long> nestedResults(const Jobs &jobs)
{
    constexpr qsizetype outer = 12;
    std::vector<long long> produced(outer, 0);
    std::vector<long long> consumed;
    runInOrder(
        outer, jobs, 4,
        [&](qsizetype i) {
            std::atomic<long long> sum { 0 };
            runChunks(
                200, jobs, 25,
                [&](qsizetype, qsizetype from, qsizetype to) {
                    runEach(to - from, jobs, [&](qsizetype k) { sum += (from + k) * (i + 1); });
                },
                [&] { sum += 1; });
            produced[size_t(i)] = sum;
        },
        [&](qsizetype i) {
            consumed.push_back(produced[size_t(i)]);
            return true;
        });
    return consumed;
}

TEST(WorkerPool, NestedWorkGivesWhatItGivesWithoutAPool)
{
    const std::vector<long long> expected = nestedResults(Jobs(1));
    for (const int count : { 2, 4, 15 }) {
        WorkerPool pool;
        EXPECT_EQ(nestedResults(Jobs(count, &pool)), expected) << count << " threads";
        // The pool's threads are taken again by the next piece of work.
        EXPECT_EQ(nestedResults(Jobs(count, &pool)), expected) << count << " threads, again";
        EXPECT_EQ(nestedResults(Jobs(count)), expected) << count << " threads without a pool";
    }
}

TEST(WorkerPool, TwoThreadsShareAPool)
{
    WorkerPool pool;
    const std::vector<long long> expected = nestedResults(Jobs(1));
    std::vector<long long> other;
    std::thread second([&] { other = nestedResults(Jobs(6, &pool)); });
    EXPECT_EQ(nestedResults(Jobs(6, &pool)), expected);
    second.join();
    EXPECT_EQ(other, expected);
}

} // namespace
