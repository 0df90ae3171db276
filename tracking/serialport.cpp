#include "tracking/serialport.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tracking/comports.h"
#include "tracking/stopsignals.h"

namespace korvo {

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::OnError);
    // A reply is taken the moment it is in, not at the next poll.
    connect(&port_, &QSerialPort::readyRead, this, [this] {
        if (listener_ && !failed_) listener_->BytesReady();
    });
}

SerialPort::~SerialPort() {
    Close();
    if (listener_) listener_->PortGone();
}

bool SerialPort::IsOpen() const { return port_.isOpen(); }

void SerialPort::SetDeviceName(const std::string& name) {
    if (name == name_) return;
    if (IsOpen()) throw SerialError(kOpenPortText);
    name_ = name;
}

void SerialPort::Open() {
    if (IsOpen()) return;
    if (name_.empty()) throw SerialError("No serial port has been chosen.");
    const std::string device = ResolvePortDevice(name_);
    device_ = device;
    port_.setPortName(QString::fromStdString(device));
    failed_ = false;
    const std::string label = name_ == device ? device : name_ + " (" + device + ")";
    // A missing device and a path that is no serial device are told apart
    // before the driver's words ("Inappropriate ioctl for device") could be.
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0)
        throw SerialError("Could not open " + label + ": there is no such device (is the adapter plugged in?)",
                          QSerialPort::DeviceNotFoundError);
    if (!S_ISCHR(info.st_mode))
        throw SerialError("Could not open " + label + ": it is not a serial device", QSerialPort::OpenError);
    if (!port_.open(QIODevice::ReadWrite)) {
        const QString why = port_.errorString();
        const int code = int(port_.error());
        port_.clearError();
        // The driver's words for a lock held by another program mean nothing to an operator.
        if (why.contains(QStringLiteral("lock"), Qt::CaseInsensitive) ||
            why.contains(QStringLiteral("busy"), Qt::CaseInsensitive))
            throw SerialError(name_ + " is in use by another program", code);
        if (why.contains(QStringLiteral("ioctl"), Qt::CaseInsensitive))
            throw SerialError("Could not open " + label + ": it is not a serial device", code);
        throw SerialError("Could not open " + label + ": " + why.toStdString(), code);
    }
    ApplyAll();
    // A signal that leaves no time for the event loop still stops the motors.
    StopSignals::SetStopDevice(int(port_.handle()));
    if (listener_) listener_->PortOpened();
}

void SerialPort::Close() {
    if (!IsOpen()) return;
    if (listener_) listener_->BeforeClose();
    // Let the last command (a stop) leave before the line goes away.
    if (IsOpen() && port_.bytesToWrite() > 0) port_.waitForBytesWritten(writeTimeoutMs_);
    CloseDevice();
    failed_ = false;
}

void SerialPort::CloseDevice() {
    if (!port_.isOpen()) return;
    StopSignals::SetStopDevice(-1);
    port_.close();
}

void SerialPort::OnError(QSerialPort::SerialPortError error) {
    // Time-outs of the zero-wait read, unsupported settings and the like
    // leave the device usable; these do not.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
        error != QSerialPort::WriteError)
        return;
    if (!port_.isOpen() || failed_) return;
    failed_ = true;
    // A device that is no longer there went away, whatever the driver says
    // ("Inappropriate ioctl for device" for a vanished pseudo terminal).
    struct stat info {};
    failGone_ = error == QSerialPort::ResourceError || ::stat(device_.c_str(), &info) != 0;
    failText_ = port_.errorString();
    // Qt is inside its own read or write here: close from the event loop,
    // unless a write or read of ours notices first.
    QMetaObject::invokeMethod(this, &SerialPort::HandleFailure, Qt::QueuedConnection);
}

QString SerialPort::FailureText() const {
    const std::string label = name_ == device_ || device_.empty() ? name_ : name_ + " (" + device_ + ")";
    // A vanished device leaves only the driver's confusing words: they are
    // left out. The stop could not be sent, so nobody knows the motors' state.
    const QString cause = failGone_ ? QStringLiteral("it was unplugged or switched off")
                                    : QStringLiteral("the line failed: ") + failText_;
    QString text = "The serial device " + QString::fromStdString(label) + " stopped working: " + cause +
                   ". The antenna may still be turning if the interface holds its relays: check it.";
    if (!advice_.empty()) text += " " + QString::fromStdString(advice_);
    return text;
}

void SerialPort::HandleFailure() {
    if (!failed_) return;
    failed_ = false;
    const QString text = FailureText();
    CloseDevice();
    if (listener_) listener_->PortFailed(text.toStdString());
    emit DeviceLost(text);
}

void SerialPort::ThrowIfFailed() {
    if (!failed_) return;
    const QString text = FailureText();
    HandleFailure();
    throw SerialError(text.toStdString());
}

void SerialPort::WriteBytes(const uint8_t* data, std::size_t size) {
    if (!IsOpen()) throw SerialError(kClosedPortText);
    if (port_.bytesToWrite() > 0) port_.waitForBytesWritten(writeTimeoutMs_);
    ThrowIfFailed();
    if (!IsOpen()) throw SerialError(kClosedPortText);
    if (port_.bytesToWrite() > 0) {
        // The line does not take bytes (flow control held, device hung):
        // give the port up rather than stall every later command.
        port_.clear(QSerialPort::Output);
        failed_ = true;
        failGone_ = false;
        failText_ = kTimeoutText;
        HandleFailure();
        throw SerialError(kTimeoutText);
    }
    const qint64 written = port_.write(reinterpret_cast<const char*>(data), qint64(size));
    if (written == qint64(size)) port_.flush();
    ThrowIfFailed();
    if (written != qint64(size)) {
        failed_ = true;
        failGone_ = false;
        failText_ = port_.errorString();
        ThrowIfFailed();
    }
}

std::vector<uint8_t> SerialPort::ReadAvailable() {
    if (!IsOpen()) throw SerialError(kClosedPortText);
    // Take in what the driver holds right now, without waiting for more.
    for (int i = 0; i < 16 && port_.waitForReadyRead(0); ++i) {
    }
    ThrowIfFailed();
    const QByteArray bytes = port_.readAll();
    std::vector<uint8_t> out;
    out.reserve(std::size_t(bytes.size()));
    for (char c : bytes)
        if (c != 0 || !options_[kDiscardNullBytes]) out.push_back(uint8_t(c));
    return out;
}

void SerialPort::SetBaud(int32_t bitsPerSecond) {
    baud_ = bitsPerSecond;
    if (IsOpen() && baud_ > 0) port_.setBaudRate(baud_);
}

void SerialPort::SetDataBits(int32_t bits) {
    dataBits_ = bits;
    if (IsOpen() && dataBits_ >= 5 && dataBits_ <= 8) port_.setDataBits(QSerialPort::DataBits(dataBits_));
}

void SerialPort::SetStopBits(StopBitsChoice choice) {
    stopBits_ = choice;
    if (!IsOpen()) return;
    switch (stopBits_) {
        case StopBitsChoice::One: port_.setStopBits(QSerialPort::OneStop); break;
        case StopBitsChoice::OneAndHalf: port_.setStopBits(QSerialPort::OneAndHalfStop); break;
        case StopBitsChoice::Two: port_.setStopBits(QSerialPort::TwoStop); break;
        case StopBitsChoice::Leave: break;
    }
}

void SerialPort::SetParity(ParityChoice choice) {
    parity_ = choice;
    if (!IsOpen()) return;
    switch (parity_) {
        case ParityChoice::None: port_.setParity(QSerialPort::NoParity); break;
        case ParityChoice::Odd: port_.setParity(QSerialPort::OddParity); break;
        case ParityChoice::Even: port_.setParity(QSerialPort::EvenParity); break;
        case ParityChoice::Mark: port_.setParity(QSerialPort::MarkParity); break;
        case ParityChoice::Space: port_.setParity(QSerialPort::SpaceParity); break;
        case ParityChoice::Leave: break;
    }
}

void SerialPort::SetDtr(LineControl control) {
    dtr_ = control;
    // There is no DTR handshake here; the line is raised for it.
    if (IsOpen()) port_.setDataTerminalReady(dtr_ != LineControl::Disable);
}

void SerialPort::SetRts(LineControl control) {
    rts_ = control;
    ApplyFlowControl();
}

void SerialPort::SetXonXoff(XonXoffMode mode) {
    xonXoff_ = mode;
    ApplyFlowControl();
}

void SerialPort::SetOption(int item, bool on) {
    if (item < 1 || item > 8) return;
    options_[item] = on;
    if (item == kOutputCtsFlow) ApplyFlowControl();
}

bool SerialPort::Option(int item) const { return item >= 1 && item <= 8 && options_[item]; }

void SerialPort::ApplyFlowControl() {
    if (!IsOpen()) return;
    // One flow control at a time on this platform; the hardware handshake wins.
    const bool hardware = rts_ == LineControl::Handshake || options_[kOutputCtsFlow];
    const QSerialPort::FlowControl flow = hardware ? QSerialPort::HardwareControl
                                          : xonXoff_ != XonXoffMode::Disable ? QSerialPort::SoftwareControl
                                                                             : QSerialPort::NoFlowControl;
    port_.setFlowControl(flow);
    if (!hardware) port_.setRequestToSend(rts_ == LineControl::Enable);
}

void SerialPort::ApplyAll() {
    SetBaud(baud_);
    SetDataBits(dataBits_);
    SetStopBits(stopBits_);
    SetParity(parity_);
    SetDtr(dtr_);
    ApplyFlowControl();
}

void SerialPort::ApplySettings(const TSerialSettings& s, bool lineSettings) {
    if (lineSettings) {
        SetBaud(BaudForIndex(s.BaudIndex));
        SetDataBits(DataBitsForIndex(s.DataBitsIndex));
        SetStopBits(StopBitsForIndex(s.StopBitsIndex));
        SetParity(ParityForIndex(s.ParityIndex));
    }
    SetDtr(LineControlForIndex(s.DtrIndex));
    SetRts(LineControlForIndex(s.RtsIndex));
    SetXonXoff(XonXoffForIndex(s.XonXoffIndex));
    for (int i = 1; i <= 8; ++i) SetOption(i, s.Options[i - 1] != 0);
}

void SerialPort::WriteAtExit(const uint8_t* data, std::size_t size) {
    if (!port_.isOpen()) return;
    const int fd = int(port_.handle());
    if (fd < 0) return;
    std::size_t done = 0;
    for (int tries = 0; done < size && tries < 50; ++tries) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) done += std::size_t(n);
        else if (n < 0) ::usleep(2000);
    }
}

bool SerialPort::Probe(const std::string& name) {
    if (name.empty()) return false;
    QSerialPort probe;
    probe.setPortName(QString::fromStdString(ResolvePortDevice(name)));
    if (!probe.open(QIODevice::ReadWrite)) return false;
    probe.close();
    return true;
}

}  // namespace korvo
