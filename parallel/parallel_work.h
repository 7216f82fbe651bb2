// SPDX-License-Identifier: Apache-2.0
// Work spread over threads: phrasegrab's directory listing, the extraction of
// the source files and the update of several TS files; phrasebake's per-file
// compilation.
//
// Threads are plain std::threads synchronised by std::mutex and
// std::condition_variable, which ThreadSanitizer sees through; the work
// functions must touch only what their index owns until the call that hands
// the result over. jobs is a thread count as -jobs gives it (0 means every
// core), with the run's WorkerPool to take the helper threads from when it
// names one.
#pragma once

#include "parallel/jobs.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

// Runs work(i) for every i in [0, count) on up to jobs threads, the calling
// thread among them, and returns when all are done.
void runEach(qsizetype count, const Jobs &jobs, const std::function<void(qsizetype)> &work);

// Runs produce(i) for every i in [0, count) on up to jobs threads, the
// calling thread among them (produce(0) there before the others start,
// unless firstAlone is false), and
// consume(i) on the calling thread in ascending order of i, each as soon as
// produce(i) is done and consume(i - 1) has returned. At most window indexes
// are produced ahead of the one consumed next, so that results in flight
// stay few. With one job both run on the calling thread, alternately. When
// consume returns false, no later index is consumed and none not yet begun
// is produced (those in progress finish); false is returned then.
bool runInOrder(qsizetype count, const Jobs &jobs, qsizetype window,
    const std::function<void(qsizetype)> &produce, const std::function<bool(qsizetype)> &consume,
    bool firstAlone = true);

// The number of consecutive chunks runChunks cuts count indexes into: a few
// per thread, so that chunks of slow items even out, but none below
// leastChunk indexes, where threads would cost more than they save.
qsizetype chunkCount(qsizetype count, const Jobs &jobs, qsizetype leastChunk);

// Runs work(chunk, from, to) for each of the chunkCount(count, jobs,
// leastChunk) chunks [from, to) of [0, count), in ascending order, on up to
// jobs threads, and returns when all are done. alongside, when given, is
// one more piece of work, begun first, that the chunks do not wait for.
void runChunks(qsizetype count, const Jobs &jobs, qsizetype leastChunk,
    const std::function<void(qsizetype, qsizetype, qsizetype)> &work,
    const std::function<void()> &alongside = {});

// The parts one after the other in one buffer, copied on up to jobs
// threads: the pages of a fresh buffer of megabytes cost more than the
// copy. One part is returned as it is.
QByteArray joinParts(const std::vector<QByteArray> &parts, const Jobs &jobs);

// Replaces each value by a default one, on up to jobs threads at once:
// freeing the many small blocks of a large catalogue takes tens of
// milliseconds, and the values' blocks come from different threads' heaps.
template <typename... Values> void releaseTogether(const Jobs &jobs, Values &...values)
{
    const std::function<void()> releases[] = { [&values] { values = Values(); }... };
    runEach(qsizetype(sizeof...(Values)), jobs, [&releases](qsizetype i) { releases[i](); });
}

// What becomes of a run's large values at its end: freed, as a caller that
// goes on needs, or left to the end of the process, for a program's main:
// the system takes the whole heap back at once, where freeing a large
// catalogue block by block takes tens of milliseconds.
enum class RunEnd { FreeValues, LeaveToExit };

// Builds that look for leaks at exit free what a run leaves to the exit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool leaksCheckedAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool leaksCheckedAtExit = true;
#else
constexpr bool leaksCheckedAtExit = false;
#endif
#else
constexpr bool leaksCheckedAtExit = false;
#endif

// releaseTogether, or with RunEnd::LeaveToExit each value moved into a block
// that is never freed; the values are default ones afterwards either way.
template <typename... Values> void releaseAtEnd(RunEnd end, const Jobs &jobs, Values &...values)
{
    if (end == RunEnd::LeaveToExit && !leaksCheckedAtExit) {
        (static_cast<void>(new Values(std::exchange(values, Values()))), ...);
        return;
    }
    releaseTogether(jobs, values...);
}
