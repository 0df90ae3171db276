// A timer that behaves like the windows' message-loop timers: it fires while
// it is enabled and its interval is above zero. A zero interval keeps it idle
// (no busy loop), and a negative interval is refused and never reaches the
// underlying timer.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>

namespace korvo {

class CycleTimer : public QObject {
    Q_OBJECT

public:
    explicit CycleTimer(QObject* parent = nullptr);

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    // False (and the interval unchanged) for a negative value.
    bool SetInterval(int32_t ms);
    int32_t Interval() const { return interval_; }
    // Whether it will fire: enabled and an interval above zero.
    bool IsRunning() const { return timer_.isActive(); }

signals:
    void Timeout();

private:
    void Update();

    QTimer timer_;
    bool enabled_ = false;
    int32_t interval_ = 0;
};

}  // namespace korvo
