/*
 * Turns interface replies and line levels into positions in hundredths of a degree (packed decimal
 * digits, 0..255 analogue readings and pulse line edges), plus the azimuth wraps and pulse step
 * size that counted and simulated positions use.
 */
#include "tracking/rotorprotocol.h"

#include <cmath>

namespace korvo {

std::optional<DigitalReading> DecodeDigital(const uint8_t* b, std::size_t size) {
    if (size < rotor::DigitalReplySize) return std::nullopt;
    auto low = [](uint8_t x) { return x & 0x0F; };
    auto high = [](uint8_t x) { return x >> 4; };
    // The high half of byte 4 carries nothing.
    for (int digit : {low(b[0]), high(b[0]), low(b[1]), high(b[1]), low(b[2]), high(b[2]), low(b[3])})
        if (digit > 9) return std::nullopt;
    DigitalReading r;
    // Digits are placed out of byte order: for bytes 0x21, 0x31 the azimuth is 10000*3 + 1000*1 +
    // 100*2 + 10*1 = 31210.
    r.AzPosition = 10000 * high(b[1]) + 1000 * low(b[0]) + 100 * high(b[0]) + 10 * low(b[1]);
    r.ElPosition = 1000 * low(b[2]) + 100 * high(b[2]) + 10 * low(b[3]);
    return r;
}

ext AnalogElevation(uint8_t reading, ext el5, ext el0Set) {
    // Spreads 255 steps over el5 minus el0Set, so el5 90 with el0Set 0 gives 9000 at reading 255;
    // a negative el0Set is then added as an offset.
    ext el = (el5 - el0Set) / 255 * reading * 100;
    if (el0Set < 0) el += el0Set * 100;
    return el;
}

ext AnalogAzimuth(uint8_t reading, ext az5, ext az0Set, bool southern) {
    if (!southern) return ((az5 - az0Set) / 255 * reading + az0Set) * 100;
    ext az = ((az5 - 360 - az0Set) * reading / 255 + az0Set) * 100;
    if (az < 0) az = std::fabs(az + 36000);
    return az;
}

bool PulseLineStep(int32_t& lineState, int32_t& lastLineState, LineLabel& label, int level, ext polarity) {
    const bool pulseIsHigh = polarity >= 0.5L;
    const bool active = pulseIsHigh ? level > rotor::PulseThreshold : level < rotor::PulseThreshold;
    const bool idle = pulseIsHigh ? level < rotor::PulseThreshold : level > rotor::PulseThreshold;
    // A level exactly at the threshold is neither active nor idle, so the line state holds.
    if (active && lineState == 0) {
        lineState = 1;
        label = pulseIsHigh ? LineLabel::Red : LineLabel::Green;
    } else if (idle && lineState == 1) {
        lineState = 0;
        label = LineLabel::Black;
    }
    const bool pulse = lastLineState != 1 && lineState == 1;
    lastLineState = lineState;
    return pulse;
}

ext WrapPulseAzimuth(ext h) {
    if (h >= 35999) return 0;
    if (h < 0) return 35990;
    return h;
}

ext WrapDemoAzimuth(ext h) {
    if (h > 35999) return 0;
    if (h < 0) return 35900;
    return h;
}

ext StepHundredths(ext pulsesPerDegree) { return pulsesPerDegree > 0 ? 100 / pulsesPerDegree : 0; }

bool IsSouthern(const std::string& latHemisphere) { return latHemisphere == "S" || latHemisphere == "s"; }

}  // namespace korvo
