/*
 * Handles SIGINT and SIGTERM through a pipe. The constructor makes the pipe non-blocking, watches
 * its read end with a QSocketNotifier and installs onSignal for both signals, keeping the earlier
 * actions. onSignal only writes the signal number as one byte, and readPipe drains the pipe in the
 * event loop, emitting interrupted once per byte. The destructor restores the earlier actions
 * before it closes the pipe, so the handler is no longer installed when the descriptors go.
 */
#include "cli/InterruptGuard.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler can reach only statics; these are set before the handlers are installed.
int pipeFds[2] = {-1, -1};
struct sigaction previousInt;
struct sigaction previousTerm;

void onSignal(int signo)
{
    // write may change errno, so it is put back for the code the signal interrupted.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // Non-blocking: if the pipe is full the signal is already pending there.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

// Either fcntl failing gives false. O_NONBLOCK keeps the handler and the drain loop from blocking,
// and FD_CLOEXEC keeps the pipe out of programs started by exec.
bool makeNonBlockingCloexec(int fd)
{
    const int fl = ::fcntl(fd, F_GETFL);
    const int fd_fl = ::fcntl(fd, F_GETFD);
    return fl != -1 && fd_fl != -1 && ::fcntl(fd, F_SETFL, fl | O_NONBLOCK) != -1
        && ::fcntl(fd, F_SETFD, fd_fl | FD_CLOEXEC) != -1;
}

} // namespace

InterruptGuard::InterruptGuard(QObject* parent)
    : QObject(parent)
{
    // pipeFds is shared by every guard, so a second guard stays inactive.
    if (pipeFds[0] != -1)
        return;  // another guard owns the handlers
    if (::pipe(pipeFds) != 0)
        return;
    if (!makeNonBlockingCloexec(pipeFds[0]) || !makeNonBlockingCloexec(pipeFds[1])) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // Reset to -1 so a later guard can try again.
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    notifier = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &InterruptGuard::readPipe);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
    active = true;
}

InterruptGuard::~InterruptGuard()
{
    if (!active)
        return;
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    notifier.reset();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void InterruptGuard::readPipe()
{
    unsigned char byte = 0;
    // Reads until the non-blocking pipe is empty, so several signals that arrived before the
    // notifier fired each give one interrupted.
    while (::read(pipeFds[0], &byte, 1) == 1)
        emit interrupted(byte);
}
