#include "core/extended.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace korvo {

// The files hold x87 values and are read back bit for bit; a host whose long
// double has another precision would have to choose a rounding, and none is
// needed on the machines this runs on.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the 80-bit x87 extended type");

namespace {

constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;

void Pack(uint8_t* at, uint64_t mantissa, int exponent, bool negative) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    const unsigned top = static_cast<unsigned>(exponent) | (negative ? 0x8000u : 0u);
    at[8] = static_cast<uint8_t>(top & 0xFF);
    at[9] = static_cast<uint8_t>(top >> 8);
}

}  // namespace

void PutExtended(uint8_t* at, long double value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        Pack(at, kIntegerBit | (kIntegerBit >> 1), kMaxExponent, negative);
        return;
    }
    if (std::isinf(value)) {
        Pack(at, kIntegerBit, kMaxExponent, negative);
        return;
    }
    const long double magnitude = std::fabs(value);
    if (magnitude == 0) {
        Pack(at, 0, 0, negative);
        return;
    }
    int e = 0;
    const long double fraction = std::frexp(magnitude, &e);  // [0.5, 1) * 2^e
    int biased = e - 1 + kBias;
    uint64_t mantissa;
    if (biased >= 1) {
        // 64 significant bits: the scaled fraction is an exact integer.
        mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    } else {
        // Denormal: value = mantissa * 2^(1 - bias - 63), exact on x87.
        mantissa = static_cast<uint64_t>(std::ldexp(magnitude, kBias - 1 + 63));
        biased = 0;
    }
    Pack(at, mantissa, biased, negative);
}

long double GetExtended(const uint8_t* at) {
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | at[i];
    const unsigned top = static_cast<unsigned>(at[8]) | (static_cast<unsigned>(at[9]) << 8);
    const bool negative = (top & 0x8000u) != 0;
    const int biased = static_cast<int>(top & 0x7FFFu);
    long double magnitude;
    if (biased == kMaxExponent) {
        magnitude = (mantissa & ~kIntegerBit) == 0 ? std::numeric_limits<long double>::infinity()
                                                   : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // Exponent field 0 scales like 1 (denormals); the integer bit is taken
        // as stored, so unnormal patterns read as the value they spell.
        const int e = (biased == 0 ? 1 : biased) - kBias - 63;
        magnitude = std::ldexp(static_cast<long double>(mantissa), e);
    }
    return negative ? -magnitude : magnitude;
}

ExtendedBytes ExtendedToBytes(long double value) {
    ExtendedBytes b{};
    PutExtended(b.data(), value);
    return b;
}

long double ExtendedFromBytes(const ExtendedBytes& bytes) { return GetExtended(bytes.data()); }

}  // namespace korvo
