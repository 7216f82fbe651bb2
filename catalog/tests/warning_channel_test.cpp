// SPDX-License-Identifier: Apache-2.0
// Tests of the warning channel's buffers: what each thread prints is kept in
// its own buffer and reaches standard error in the order the owner chooses.
#include "catalog/warning_channel.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Checks where warnings go while WarningBuffers are alive, comparing the bytes that reach standard
// error with the expected text. In one test several threads fill buffers of their own and the main
// thread prints the results after joining them. In the other, buffers nest on a single thread, and
// text taken from the inner one is printed again into the outer one.
TEST(WarningChannel, BuffersKeepEachThreadsTextForPrintingInOrder)
{
    constexpr int threadCount = 4;
    // Sized up front, so each thread writes its own element without a lock and no element moves.
    std::vector<QByteArray> collected(threadCount);
    StderrCapture capture;
    {
        std::vector<std::thread> threads;
        threads.reserve(threadCount);
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([t, &collected] {
                // Must be made inside the thread, since a buffer diverts the thread that
                // constructs it.
                WarningBuffer buffer;
                for (int line = 0; line < 100; ++line)
                    printWarning(QStringLiteral("thread %1 line %2").arg(t).arg(line));
                collected[size_t(t)] = buffer.takeText();
            });
        }
        for (std::thread &thread : threads)
            thread.join();
    }
    QByteArray expected;
    // Printing from thread 3 down to 0 shows that the caller's order decides, not the starting
    // order.
    for (int t = threadCount - 1; t >= 0; --t) {
        printCollectedWarnings(collected[size_t(t)]);
        for (int line = 0; line < 100; ++line)
            expected += QStringLiteral("thread %1 line %2\n").arg(t).arg(line).toLocal8Bit();
    }
    EXPECT_EQ(capture.finish(), expected);
}

TEST(WarningChannel, InnermostBufferCollectsAndHandsBackToTheOuterOne)
{
    StderrCapture capture;
    QByteArray outerText;
    {
        WarningBuffer outer;
        printWarning(QStringLiteral("a"));
        QByteArray innerText;
        {
            WarningBuffer inner;
            printWarning(QStringLiteral("b"));
            innerText = inner.takeText();
        }
        printWarning(QStringLiteral("c"));
        // The outer buffer is active again, so "b" lands after "c" in it.
        printCollectedWarnings(innerText);
        outerText = outer.takeText();
    }
    printWarning(QStringLiteral("d"));
    EXPECT_EQ(outerText, QByteArray("a\nc\nb\n"));
    EXPECT_EQ(capture.finish(), QByteArray("d\n"));
}
