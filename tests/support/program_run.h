// SPDX-License-Identifier: Apache-2.0
// Running a real program for a test as another user, with a file size
// limit and SIGXFSZ at its default action, and never for longer than a
// minute: a program that blocks fails the test instead of hanging the run.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <sys/resource.h>
#include <sys/types.h>

struct ProgramRun {
    int status = -1; // -1: killed by a signal or by the time limit
    int signal = 0;
    std::string errorText;
};

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Runs the program in directory as the account (none: as the test runs),
// with the file size limit when given; standard error is collected.
ProgramRun runProgram(const QString &program, const QStringList &arguments,
    const QString &directory, const Account *account, rlim_t fileSizeLimit = RLIM_INFINITY);

// The account of "nobody"; false when there is none.
bool nobodyAccount(Account *account);
