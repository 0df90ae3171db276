// The interface box simulator (rotator-sim) on a pseudo terminal, as the
// pty tests start, read and end it: the event loop waited on, the device
// line it prints, and the log of every byte it received.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "core/services.h"
#include "tracking/rotatordrive.h"
#include "tracking/serialport.h"
#include "waitfor.h"

namespace korvo::test {

inline bool IsRun(int b) { return b == 0x09 || b == 0x0A || b == 0x11 || b == 0x12; }

// The box's log: motor bytes in order (polls left out), and where a fault
// began among them.
struct BoxLog {
    std::vector<int> motor;
    int faultAt = -1;  // index into motor of the first byte after "fault on"

    static BoxLog Read(const QString& path) {
        BoxLog log;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return log;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line == "fault on") log.faultAt = int(log.motor.size());
            if (!line.startsWith("rx 0x")) continue;
            const int b = line.mid(3).toInt(nullptr, 16);
            if (b == 0x08 || b == 0x10 || IsRun(b)) log.motor.push_back(b);
        }
        return log;
    }
    static std::string Hex(const std::vector<int>& bytes) {
        std::string s;
        for (int b : bytes) s += QString::asprintf("%02X ", b).toStdString();
        return s;
    }
    std::string Text() const { return Hex(motor); }
};

// Reversals: a run command for an axis in the other direction from its last one.
inline int Reversals(const std::vector<int>& motorBytes) {
    int az = 0, el = 0, n = 0;
    for (int b : motorBytes) {
        const int dAz = b == 0x09 ? 1 : b == 0x0A ? -1 : 0, dEl = b == 0x12 ? 1 : b == 0x11 ? -1 : 0;
        if (dAz && az && dAz != az) ++n;
        if (dEl && el && dEl != el) ++n;
        if (dAz) az = dAz;
        if (dEl) el = dEl;
    }
    return n;
}
inline int Reversals(const BoxLog& log) { return Reversals(log.motor); }

// One rotator-sim process; `device` is the pty it serves once started.
struct BoxSim {
    QProcess process;
    QString device, logPath;

    void Start(const QStringList& args, const QString& log, int timeoutSeconds = 60) {
        logPath = log;
        process.start(ROTATOR_SIM_PATH,
                      args + QStringList{"--log", logPath, "--timeout", QString::number(timeoutSeconds)});
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return process.canReadLine(); }, 5000)) << "no device line from rotator-sim";
        device = QString::fromUtf8(process.readLine()).trimmed();
        ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();
    }
    // Asks it to end, and ends it if it does not.
    void Stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (process.waitForFinished(3000)) return;
        process.kill();
        process.waitForFinished(3000);
    }
    // The whole log as text.
    QString Log() const {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    BoxLog Motor() const { return BoxLog::Read(logPath); }
};

// A rotator drive of its own on a serial port, with a message service that
// records what it would show.
struct PortDrive {
    RecordingMessageService messages;
    TRotatorState state;
    TTrackerSettings settings;
    TTrackerWork work;
    THomeStation home;
    SerialPort port;
    RotatorDrive drive{state, settings, work, home};

    PortDrive() { home.LatHemisphere = "N"; }
    void Begin() { SetMessageService(&messages); }
    // The port closes (stopping a running motor) while the box still listens.
    void End() {
        drive.AttachPort(nullptr);
        port.Close();
        SetMessageService(nullptr);
    }
};

}  // namespace korvo::test
