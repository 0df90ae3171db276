// The Hamlib rotator in the place of the serial port: the one-byte motor
// commands that every stop path and the arrows already send become Hamlib's
// stop and move, so no path that stops a box's motors can miss a Hamlib
// rotator. Position polls are not answered here; the Hamlib drive reads the
// position itself.
#pragma once

#include "tracking/hamlibrotator.h"
#include "tracking/portio.h"

namespace korvo {

class HamlibPort : public IPort {
public:
    explicit HamlibPort(HamlibRotator& rotator) : rotator_(rotator) {}

    // Open while the link is set up (also while it is reconnecting, so that a
    // stop is queued for the rotator's return).
    void SetOpen(bool open) { open_ = open; }
    bool IsOpen() const override { return open_; }
    void WriteBytes(const uint8_t* data, std::size_t size) override;
    std::vector<uint8_t> ReadAvailable() override { return {}; }
    void SetListener(IPortListener* listener) override { listener_ = listener; }
    IPortListener* Listener() const { return listener_; }

private:
    HamlibRotator& rotator_;
    IPortListener* listener_ = nullptr;
    bool open_ = false;
};

}  // namespace korvo
