// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT and SIGTSTP, turned into a call
// on the event loop: the handler only writes one byte into a pipe (and, for
// the signals after which nothing may run again, the stop bytes straight to
// the rotator's serial device), and the loop reads it and runs the stop.
// This is how a killed or suspended program still stops the rotator motors.
// SIGKILL and SIGSTOP cannot be caught: a hardware limit switch is still
// needed.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace korvo {

class StopSignals : public QObject {
    Q_OBJECT

public:
    // `onSignal` runs on the event loop with the signal's number. For
    // SIGTSTP the process is suspended once it returns (the default action),
    // and when it is continued `onSignal` runs again with SIGCONT. One
    // instance at a time; the handlers return to the default when it goes.
    explicit StopSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~StopSignals() override;
    bool Installed() const { return notifier_ != nullptr; }

    // The serial device the handler itself writes the stop of both motors to
    // (-1: none) for SIGABRT and SIGTSTP: an abort() ends the process before
    // the event loop could run, and a suspended one runs nothing until it
    // is continued.
    static void SetStopDevice(int fd);

private:
    void Readable();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvo
