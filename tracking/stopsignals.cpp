/*
 * Sends the listed signals through a pipe. The handler writes the signal number as one byte, and a
 * QSocketNotifier on the read end calls Readable on the event loop, which passes each byte to
 * onSignal_. The pipe ends and the stop device are file-scope, so only the first instance installs
 * the handlers; later ones find pipeFds[0] already open and stay uninstalled.
 */
#include "tracking/stopsignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "tracking/rotorprotocol.h"

namespace korvo {

namespace {
int pipeFds[2] = {-1, -1};
std::atomic<int> stopDevice{-1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGTSTP};

void Install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

void OnSignal(int sig) {
    // errno is kept and restored because the writes below may change it under the interrupted
    // code.
    const int saved = errno;
    if (sig == SIGABRT || sig == SIGTSTP) {
        const int fd = stopDevice.load();
        const unsigned char stop[2] = {rotor::AzStop, rotor::ElStop};
        if (fd >= 0) (void)!::write(fd, stop, sizeof stop);
    }
    const unsigned char b = static_cast<unsigned char>(sig);
    if (pipeFds[1] >= 0) (void)!::write(pipeFds[1], &b, 1);
    errno = saved;
}
}  // namespace

void StopSignals::SetStopDevice(int fd) { stopDevice.store(fd); }

StopSignals::StopSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (pipeFds[0] >= 0 || ::pipe(pipeFds) != 0) return;
    // Both ends are made non-blocking: with a full pipe the handler's write fails instead of
    // blocking, and Readable's loop ends once the pipe is empty.
    for (int fd : pipeFds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::Readable);
    for (int sig : kSignals) Install(sig, OnSignal);
}

StopSignals::~StopSignals() {
    if (!notifier_) return;
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : pipeFds) {
        ::close(fd);
        fd = -1;
    }
}

void StopSignals::Readable() {
    unsigned char b = 0;
    while (::read(pipeFds[0], &b, 1) == 1) {
        if (onSignal_) onSignal_(b);
        // Only SIGTSTP goes on from here: the default action is restored, raised to suspend the
        // process, and the handler is installed again after SIGCONT resumes it.
        if (b != SIGTSTP) continue;
        // The motors are stopped: now the process may be suspended, as the
        // operator asked. Execution continues here on SIGCONT.
        std::signal(SIGTSTP, SIG_DFL);
        ::raise(SIGTSTP);
        Install(SIGTSTP, OnSignal);
        if (onSignal_) onSignal_(SIGCONT);
    }
}

}  // namespace korvo
