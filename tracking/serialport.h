// The program's one serial port, on Qt Serial Port. Port names ("COM1" ..)
// are turned into devices through ComPorts.ini (see comports.h). Settings
// given while the port is closed apply from the next Open.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"
#include "tracking/portio.h"
#include "tracking/serialchoices.h"

namespace korvo {

class SerialPort : public QObject, public IPort {
    Q_OBJECT

public:
    explicit SerialPort(QObject* parent = nullptr);
    // Closes the port, so that running motors are stopped first.
    ~SerialPort() override;

    // Opens the device of the present name for exclusive read and write.
    // Throws SerialError with the system's text; opening an open port does nothing.
    void Open();
    // The listener is told first, while bytes can still go out; closing a
    // closed port does nothing.
    void Close();
    bool IsOpen() const override;
    // Throws SerialError(kOpenPortText) when an open port would change its name.
    void SetDeviceName(const std::string& name);
    const std::string& DeviceName() const { return name_; }

    void SetBaud(int32_t bitsPerSecond);  // 0: leave as it is
    void SetDataBits(int32_t bits);       // 0: leave; 4 is not offered here and is ignored
    void SetStopBits(StopBitsChoice choice);
    void SetParity(ParityChoice choice);
    void SetDtr(LineControl control);
    void SetRts(LineControl control);
    void SetXonXoff(XonXoffMode mode);
    // Options 1..8 in the set-up list's order. Output CTS flow selects
    // hardware flow control and "DiscardNullBytes" drops zero bytes from
    // what is read; the platform has no equivalent of the others, which are
    // accepted and kept.
    void SetOption(int item, bool on);
    bool Option(int item) const;
    // Flow control and options from the stored record; the baud rate, data
    // bits, stop bits and parity too when lineSettings is true.
    void ApplySettings(const TSerialSettings& settings, bool lineSettings);

    // Waits (bounded) for the previous write, then starts this one and
    // returns. A write that cannot complete throws SerialError(kTimeoutText)
    // and gives the port up.
    void WriteBytes(const uint8_t* data, std::size_t size) override;
    std::vector<uint8_t> ReadAvailable() override;
    void SetListener(IPortListener* listener) override { listener_ = listener; }

    // Said after the lost-device message: what the operator can do (the
    // window names its set-up window; korvo-cli has none).
    void SetFailureAdvice(const std::string& advice) { advice_ = advice; }

    // How long a write may wait for the previous one, milliseconds.
    void SetWriteTimeout(int ms) { writeTimeoutMs_ = ms; }

    // Straight to the device, bypassing Qt's buffers and event loop: for the
    // last stop when the program is ending and nothing else can run.
    void WriteAtExit(const uint8_t* data, std::size_t size);

    // Whether the device of a port name can be opened now (opened and closed
    // again at once).
    static bool Probe(const std::string& name);

signals:
    // The device went away under the open port; the port is closed by now.
    void DeviceLost(const QString& text);

private:
    void OnError(QSerialPort::SerialPortError error);
    void CloseDevice();
    void HandleFailure();
    QString FailureText() const;
    void ThrowIfFailed();
    void ApplyAll();
    void ApplyFlowControl();

    QSerialPort port_;
    std::string name_;
    std::string device_;  // what the name stands for, as last opened
    IPortListener* listener_ = nullptr;
    int32_t baud_ = 0;
    int32_t dataBits_ = 0;
    StopBitsChoice stopBits_ = StopBitsChoice::Leave;
    ParityChoice parity_ = ParityChoice::Leave;
    LineControl dtr_ = LineControl::Disable;
    LineControl rts_ = LineControl::Disable;
    XonXoffMode xonXoff_ = XonXoffMode::Disable;
    bool options_[9] = {};
    int writeTimeoutMs_ = 1000;
    bool failed_ = false;
    bool failGone_ = false;  // the device went away (not a line error)
    QString failText_;
    std::string advice_;
};

}  // namespace korvo
