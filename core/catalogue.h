// The fixed radio sources (codes 3..18) and the source names shown beside the
// followed object.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.h"

namespace korvo {

// An 8-bit-per-channel colour, independent of any window toolkit.
struct TRgb {
    uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

inline constexpr TRgb RgbBlack{0, 0, 0};
inline constexpr TRgb RgbRed{255, 0, 0};
inline constexpr TRgb RgbMaroon{128, 0, 0};
inline constexpr TRgb RgbWhite{255, 255, 255};
inline constexpr TRgb RgbGreen{0, 128, 0};

struct CatalogueEntry {
    int32_t Code;
    const char* Name;  // the SourceName text
    ext RaDeg;         // computing position, degrees
    ext DecDeg;
    ext MapRaHours;    // marker position on the sky temperature map
    ext MapDecDeg;
};

inline constexpr int32_t FirstCatalogueCode = 3;
inline constexpr int32_t LastCatalogueCode = 18;
inline constexpr int32_t UserPositionCode = 19;
inline constexpr int32_t FirstPlanetCode = 100;
inline constexpr int32_t LastPlanetCode = 107;
inline constexpr int32_t NoObjectCode = 999;

// The sixteen fixed sources in code order.
extern const CatalogueEntry Catalogue[16];

// The entry of a code 3..18, nullptr for any other code.
const CatalogueEntry* FindCatalogueEntry(int32_t code);

// The main window's name and colour for a SourceIndex. False for an unknown
// index, leaving `name` and `colour` as they are.
bool SourceNameFor(int32_t index, std::string& name, TRgb& colour);

}  // namespace korvo
