// SPDX-License-Identifier: Apache-2.0
// Captures what the code under test writes to standard error (file
// descriptor 2), so that warnings are compared word for word.
#pragma once

#include <QByteArray>

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Stops capturing (once) and returns everything written meanwhile.
    QByteArray finish();

private:
    int m_savedFd = -1;
    int m_captureFd = -1;
    QByteArray m_text;
};
