// The rotator interface box on the wire: one-byte motor commands, the three
// position polls, and the decoding of their replies. Plain functions, so that
// the decoders can be checked byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/state.h"

namespace korvo {

enum class InterfaceKind : int32_t { Digital = 0, Pulse = 1, Analog = 2, Demo = 3 };

namespace rotor {
inline constexpr uint8_t AzRunCW = 0x09;
inline constexpr uint8_t AzRunCCW = 0x0A;
inline constexpr uint8_t AzStop = 0x08;
inline constexpr uint8_t ElRunUp = 0x12;
inline constexpr uint8_t ElRunDown = 0x11;
inline constexpr uint8_t ElStop = 0x10;
inline constexpr std::array<uint8_t, 2> StopAll = {AzStop, ElStop};
inline constexpr std::array<uint8_t, 4> DigitalPoll = {0x80, 0xA0, 0xC0, 0xE0};
inline constexpr std::array<uint8_t, 2> PulsePoll = {0x97, 0x96};
inline constexpr std::array<uint8_t, 2> AnalogPoll = {0x96, 0x97};
inline constexpr int PulseThreshold = 150;
// Bytes of the reply each poll uses.
inline constexpr std::size_t DigitalReplySize = 4;
inline constexpr std::size_t LevelReplySize = 2;
}  // namespace rotor

struct DigitalReading {
    ext AzPosition = 0;  // hundredths of a degree
    ext ElPosition = 0;
};

// Four reply bytes of packed decimal digits. Nothing when fewer bytes came or
// a half-byte that is used is not a decimal digit (a garbled reply must not
// move the antenna readout).
std::optional<DigitalReading> DecodeDigital(const uint8_t* bytes, std::size_t size);

// Analogue readings 0..255 (0 V..+5 V) to hundredths of a degree.
ext AnalogElevation(uint8_t reading, ext el5, ext el0Set);
ext AnalogAzimuth(uint8_t reading, ext az5, ext az0Set, bool southern);

enum class LineLabel { Black, Red, Green };

// One poll's level of a pulse line. Updates the line state (with the state
// of the previous poll kept beside it) and the axis label colour; true when
// the state went from 0 to 1, which is one pulse.
bool PulseLineStep(int32_t& lineState, int32_t& lastLineState, LineLabel& label, int level, ext polarity);

// Azimuth wrap of counted positions: 35999 or more is 0, below 0 is 35990.
ext WrapPulseAzimuth(ext hundredths);
// Azimuth wrap of simulated positions: above 35999 is 0, below 0 is 35900.
ext WrapDemoAzimuth(ext hundredths);
// Hundredths of a degree per pulse; none for a missing pulses-per-degree
// setting, which would otherwise make the position infinite.
ext StepHundredths(ext pulsesPerDegree);

// The southern azimuth rules apply to a home latitude letter "S" or "s".
bool IsSouthern(const std::string& latHemisphere);

}  // namespace korvo
