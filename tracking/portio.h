// The small port interface the rotator logic talks through. The Qt serial
// port implements it; tests put a fake in its place, so that every decision
// and every byte on the wire can be checked without a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvo {

inline constexpr const char* kOpenPortText = "Can't perform this operation on an open port";
inline constexpr const char* kClosedPortText = "Can't perform this operation on a closed port";
inline constexpr const char* kTimeoutText = "Timeout";

// A serial failure: the text is what the operator is shown, the code the
// operating system's (or the port driver's) error number, 0 if none.
class SerialError : public std::runtime_error {
public:
    explicit SerialError(const std::string& text, int code = 0) : std::runtime_error(text), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// Told by the port about the moments the rotator logic must act on.
class IPortListener {
public:
    virtual ~IPortListener() = default;
    // The port is still open and about to be closed (or renamed): the last
    // chance to stop running motors.
    virtual void BeforeClose() = 0;
    virtual void PortOpened() = 0;
    // The device went away under an open port (the port is closed by now).
    virtual void PortFailed(const std::string& text) = 0;
    // The port object itself is being destroyed: forget it.
    virtual void PortGone() {}
    // Bytes have come in: a reply may be complete.
    virtual void BytesReady() {}
};

class IPort {
public:
    virtual ~IPort() = default;
    virtual bool IsOpen() const = 0;
    // Starts sending and returns; throws SerialError.
    virtual void WriteBytes(const uint8_t* data, std::size_t size) = 0;
    // Every byte queued at this moment, possibly none; never waits for more.
    // Throws SerialError (also on a closed port).
    virtual std::vector<uint8_t> ReadAvailable() = 0;
    virtual void SetListener(IPortListener* listener) = 0;
};

}  // namespace korvo
