// SPDX-License-Identifier: Apache-2.0
// Running a program as another user (program_run.h).
#include "tests/support/program_run.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs a program in a forked child and waits for it with a deadline. The child sends its standard
// error into a pipe, then takes on the account, the directory and the size limit before execv; the
// parent reads the pipe after the child has ended. Exit statuses 125, 126 and 127 come from the
// child when the account, the directory or the start of the program failed. nobodyAccount supplies
// an account that can be passed in.
ProgramRun runProgram(const QString &program, const QStringList &arguments,
    const QString &directory, const Account *account, rlim_t fileSizeLimit)
{
    // A pipe, which the file size limit does not cut.
    int errorPipe[2];
    if (::pipe(errorPipe) != 0)
        return ProgramRun();
    // Owns the bytes that argv points into, so it has to stay alive and unchanged until execv.
    QList<QByteArray> argumentBytes { QFile::encodeName(program) };
    for (const QString &argument : arguments)
        argumentBytes.append(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray workingDirectory = QFile::encodeName(directory);

    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errorPipe[1], STDERR_FILENO);
        ::close(errorPipe[0]);
        // An ignored signal stays ignored across execv. Without the reset, a write beyond the
        // limit could fail with an error instead of ending the program.
        std::signal(SIGXFSZ, SIG_DFL);
        // The order matters: once setuid has given up root, setgroups and setgid would be refused.
        if (account
            && (::setgroups(0, nullptr) != 0 || ::setgid(account->gid) != 0
                || ::setuid(account->uid) != 0))
            ::_exit(125);
        // Done after the change of account, so the directory has to be reachable for that account.
        if (::chdir(workingDirectory.constData()) != 0)
            ::_exit(126);
        if (fileSizeLimit != RLIM_INFINITY) {
            const rlimit limit { fileSizeLimit, fileSizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errorPipe[1]);
    ProgramRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // The second waitpid blocks until the killed child is reaped; status then tells of
        // SIGKILL, so run.signal is set and run.status stays -1.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    // The messages are short, so the pipe held them all.
    QFile errors;
    if (errors.open(errorPipe[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        run.errorText = errors.readAll().toStdString();
    return run;
}

bool nobodyAccount(Account *account)
{
    // getpwnam returns storage that a later call may overwrite, so the two ids are copied out at
    // once.
    const struct passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return false;
    *account = { nobody->pw_uid, nobody->pw_gid };
    return true;
}
