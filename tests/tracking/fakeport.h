// A port that records every write and hands out queued replies, standing in
// for the serial device.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "tracking/portio.h"

namespace korvo::test {

class FakePort : public IPort {
public:
    bool open = true;
    std::vector<std::vector<uint8_t>> writes;   // one entry per WriteBytes
    std::deque<std::vector<uint8_t>> replies;   // one per ReadAvailable; none queued = no bytes
    std::string failWrite, failRead;            // non-empty: the next calls throw this text
    IPortListener* listener = nullptr;

    bool IsOpen() const override { return open; }
    void WriteBytes(const uint8_t* data, std::size_t size) override {
        if (!open) throw SerialError(kClosedPortText);
        if (!failWrite.empty()) throw SerialError(failWrite);
        writes.emplace_back(data, data + size);
    }
    std::vector<uint8_t> ReadAvailable() override {
        if (!open) throw SerialError(kClosedPortText);
        if (!failRead.empty()) throw SerialError(failRead);
        if (replies.empty()) return {};
        auto r = replies.front();
        replies.pop_front();
        return r;
    }
    void SetListener(IPortListener* l) override { listener = l; }

    void Close() {
        if (!open) return;
        if (listener) listener->BeforeClose();
        open = false;
    }
    void Reopen() {
        open = true;
        if (listener) listener->PortOpened();
    }
    // Every byte written, in order.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> all;
        for (const auto& w : writes) all.insert(all.end(), w.begin(), w.end());
        return all;
    }
};

}  // namespace korvo::test
