// SPDX-License-Identifier: Apache-2.0
// endProcess, in a child process that ends through it with a large address
// space: the status and the buffered output arrive, and the output's pipe
// ends with the process, not with the helper that releases the memory.
#include "parallel/process_end.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends a child through endProcess(status) after writing text to its
// standard output without flushing it; returns the wait status and what the
// pipe held once the child was gone, read without waiting (eof says the pipe
// was closed by then).
int endChild(int status, const char *text, std::string *output, bool *eof)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        // Pages whose release takes the helper a while.
        std::vector<char> memory(size_t(128) << 20);
        for (size_t i = 0; i < memory.size(); i += 4096)
            memory[i] = 1;
        std::fputs(text, stdout);
        ::_exit(endProcess(status));
    }
    ::close(ends[1]);
    int waited = 0;
    while (::waitpid(child, &waited, 0) < 0 && errno == EINTR) { }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    char buffer[256];
    ssize_t count;
    while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0)
        output->append(buffer, size_t(count));
    *eof = count == 0;
    ::close(ends[0]);
    return waited;
}

} // namespace

TEST(ProcessEnd, StatusAndOutputArriveAndThePipeEndsWithTheProcess)
{
    for (const int status : { 0, 1, 2, 7 }) {
        std::string output;
        bool eof = false;
        const int waited = endChild(status, "report\n", &output, &eof);
        ASSERT_TRUE(WIFEXITED(waited)) << status;
        EXPECT_EQ(status, WEXITSTATUS(waited));
        EXPECT_EQ("report\n", output) << status;
        EXPECT_TRUE(eof) << status;
    }
}
