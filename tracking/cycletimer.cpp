/*
 * Starts and stops a QTimer from an enabled flag and an interval, running it only when both allow.
 */
#include "tracking/cycletimer.h"

namespace korvo {

CycleTimer::CycleTimer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &CycleTimer::Timeout);
}

void CycleTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Update();
}

bool CycleTimer::SetInterval(int32_t ms) {
    if (ms < 0) return false;
    interval_ = ms;
    Update();
    return true;
}

void CycleTimer::Update() {
    if (!enabled_ || interval_ <= 0) {
        timer_.stop();
        return;
    }
    // The timer restarts only when it is stopped or its interval changed, so repeated calls leave
    // a running countdown alone.
    if (!timer_.isActive() || timer_.interval() != interval_) timer_.start(interval_);
}

}  // namespace korvo
