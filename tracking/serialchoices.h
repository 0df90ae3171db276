// What the entries of the serial set-up lists select. The lists are stored by
// index in the home data record; "Default" (and the trailing blank entries)
// leave the driver's present value alone.
#pragma once

#include <array>
#include <cstdint>

#include "core/trackerranges.h"

namespace korvo {

enum class StopBitsChoice { Leave, One, OneAndHalf, Two };
enum class ParityChoice { Leave, None, Odd, Even, Mark, Space };
enum class LineControl { Disable, Enable, Handshake };
enum class XonXoffMode { Disable, Input, Output, InputOutput };

inline constexpr std::array<const char*, 19> kBaudRateItems = {
    "Default", "110",   "300",   "600",   "1200",   "2400",   "4800",   "9600",   "10400", "14400",
    "19200",   "28800", "38400", "56000", "57600", "115200", "128000", "256000", " "};
inline constexpr std::array<const char*, 6> kDataBitsItems = {"Default", "4", "5", "6", "7", "8 "};
inline constexpr std::array<const char*, 5> kStopBitsItems = {"Default", "1", "1_5", "2", " "};
inline constexpr std::array<const char*, 6> kParityItems = {"Default", "None", "Odd", "Even", "Mark", "Space"};
inline constexpr std::array<const char*, 3> kLineControlItems = {"Disable", "Enable", "Handshake"};
inline constexpr std::array<const char*, 4> kXonXoffItems = {"Disable", "Input", "Output", "Input/Output"};
inline constexpr std::array<const char*, 8> kOptionItems = {
    "Check Parity", "OutputCTSFlow", "OutputDSRFlow", "OutputDSRSensitivity",
    "TxContinueOnXOff", "UseErrorChar", "DiscardNullBytes", "AbortOnError"};

// A home record holds an index of each list.
static_assert(kBaudRateItems.size() == BaudIndexRange.Hi + 1 && kDataBitsItems.size() == DataBitsIndexRange.Hi + 1 &&
              kStopBitsItems.size() == StopBitsIndexRange.Hi + 1 && kParityItems.size() == ParityIndexRange.Hi + 1 &&
              kLineControlItems.size() == LineControlIndexRange.Hi + 1 &&
              kXonXoffItems.size() == XonXoffIndexRange.Hi + 1);

// Option numbers 1..8, in list order.
enum SerialOption : int {
    kCheckParity = 1, kOutputCtsFlow, kOutputDsrFlow, kOutputDsrSensitivity,
    kTxContinueOnXOff, kUseErrorChar, kDiscardNullBytes, kAbortOnError
};

// Bits per second, or 0 for "leave as it is" (Default, the blank entry, or an
// index outside the list, as a damaged record may hold).
int32_t BaudForIndex(int32_t index);
// 4..8, or 0 for "leave as it is".
int32_t DataBitsForIndex(int32_t index);
StopBitsChoice StopBitsForIndex(int32_t index);
ParityChoice ParityForIndex(int32_t index);
// Out-of-range indexes fall back to the first entry.
LineControl LineControlForIndex(int32_t index);
XonXoffMode XonXoffForIndex(int32_t index);

}  // namespace korvo
