// SPDX-License-Identifier: Apache-2.0
// Standard error capture through a temporary file and dup2.
#include "tests/support/stderr_capture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Points descriptor 2 at a temporary file until finish restores it and returns the text. The
// destructor calls finish, so the redirection ends with the object at the latest; m_savedFd is not
// negative just while capturing.
StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    char path[] = "/tmp/stderr-capture-XXXXXX";
    m_captureFd = mkstemp(path);
    if (m_captureFd < 0)
        return;
    // The open descriptor keeps the file alive, so no name is left behind even if the test
    // crashes.
    unlink(path);
    m_savedFd = dup(2);
    dup2(m_captureFd, 2);
}

StderrCapture::~StderrCapture()
{
    finish();
}

QByteArray StderrCapture::finish()
{
    if (m_savedFd < 0)
        return m_text;
    // Text still buffered by stdio has to reach the file before descriptor 2 is switched back.
    std::fflush(stderr);
    dup2(m_savedFd, 2);
    close(m_savedFd);
    m_savedFd = -1;
    lseek(m_captureFd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t count;
    while ((count = read(m_captureFd, buffer, sizeof buffer)) > 0)
        m_text.append(buffer, int(count));
    close(m_captureFd);
    m_captureFd = -1;
    return m_text;
}
