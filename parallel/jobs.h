// SPDX-License-Identifier: Apache-2.0
// Jobs: how many threads a piece of work may use, and where it takes them
// from (parallel_work.h).
#pragma once

class WorkerPool;

// The threads a piece of work may use: count as -jobs gives it, and the
// pool of the run, or none (then each piece starts and ends its own). A
// plain int converts, as a count without a pool.
struct Jobs {
    Jobs(int threadCount = 0, WorkerPool *workerPool = nullptr)
        : count(threadCount)
        , pool(workerPool)
    {
    }
    // The same pool with another count.
    Jobs withCount(int threadCount) const { return Jobs(threadCount, pool); }

    int count;
    WorkerPool *pool;
};

// The number of threads that jobs asks for: itself when positive, else the
// number of cores (at least 1).
int resolvedJobCount(int jobs);
inline int resolvedJobCount(const Jobs &jobs)
{
    return resolvedJobCount(jobs.count);
}
