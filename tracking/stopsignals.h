// SIGINT, SIGTERM and SIGHUP, turned into a call on the event loop: the
// handler only writes one byte into a pipe, and the loop reads it and runs
// the stop. This is how a killed program still stops the rotator motors.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace korvo {

class StopSignals : public QObject {
    Q_OBJECT

public:
    // `onSignal` runs on the event loop with the signal's number. One
    // instance at a time; the handlers return to the default when it goes.
    explicit StopSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~StopSignals() override;
    bool Installed() const { return notifier_ != nullptr; }

private:
    void Readable();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvo
