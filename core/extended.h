// The 10-byte extended real of the stored files: 64-bit mantissa with an
// explicit integer bit, 15-bit exponent biased by 16383, sign in the top bit;
// little-endian. Conversion is done by value, so it does not depend on the
// host's byte order or on how the compiler lays out long double.
#pragma once

#include <array>
#include <cstdint>

namespace korvo {

using ExtendedBytes = std::array<uint8_t, 10>;

// Bit-exact for every finite value, infinity and signed zero. A NaN is
// written as the quiet NaN with its sign (the payload is not kept).
ExtendedBytes ExtendedToBytes(long double value);

// Reads any bit pattern without fault: denormals and pseudo-denormals by
// their value, a pattern without its integer bit by its value, exponent
// 0x7FFF as infinity (empty fraction) or NaN.
long double ExtendedFromBytes(const ExtendedBytes& bytes);

// The same on a raw 10-byte position inside a larger buffer.
void PutExtended(uint8_t* at, long double value);
long double GetExtended(const uint8_t* at);

}  // namespace korvo
