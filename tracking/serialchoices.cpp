/*
 * Turns the stored index of each serial set-up list into the value it selects, falling back to
 * "leave as it is" or to the first entry for an index the list does not have.
 */
#include "tracking/serialchoices.h"

namespace korvo {

int32_t BaudForIndex(int32_t index) {
    static constexpr std::array<int32_t, 19> rates = {0,     110,   300,   600,   1200,   2400,   4800,
                                                      9600,  10400, 14400, 19200, 28800,  38400,  56000,
                                                      57600, 115200, 128000, 256000, 0};
    // Index 0 (Default) and 18 (the blank entry) give 0, like any index outside the table.
    return index >= 0 && index < int32_t(rates.size()) ? rates[index] : 0;
}

// Index 1 gives 4 data bits, index 5 gives 8.
int32_t DataBitsForIndex(int32_t index) { return index >= 1 && index <= 5 ? index + 3 : 0; }

StopBitsChoice StopBitsForIndex(int32_t index) {
    switch (index) {
        case 1: return StopBitsChoice::One;
        case 2: return StopBitsChoice::OneAndHalf;
        case 3: return StopBitsChoice::Two;
        default: return StopBitsChoice::Leave;
    }
}

ParityChoice ParityForIndex(int32_t index) {
    return index >= 1 && index <= 5 ? static_cast<ParityChoice>(index) : ParityChoice::Leave;
}

LineControl LineControlForIndex(int32_t index) {
    return index >= 0 && index <= 2 ? static_cast<LineControl>(index) : LineControl::Disable;
}

XonXoffMode XonXoffForIndex(int32_t index) {
    return index >= 0 && index <= 3 ? static_cast<XonXoffMode>(index) : XonXoffMode::Disable;
}

}  // namespace korvo
