// The sky map picture's fixed colour scale and hot-spot boxes. The sky
// temperature window reads temperatures back from the picture by exact colour,
// so the generator that draws the picture and the window share these tables.
#pragma once

#include <array>
#include <cstdint>

namespace korvo {

// Colours are 0xRRGGBB.
constexpr uint32_t SkyRgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

struct TSkyBand {
    const char* Text;       // what the window shows, kelvin at 400 MHz
    int32_t Kelvin;         // lower edge of the band
    uint32_t Colour;        // the colour drawn in the picture
    uint32_t Accepted[3];   // near colours read as the same band
    int32_t AcceptedCount;
};

inline constexpr std::array<TSkyBand, 19> SkyBands{{
    {"15", 15, SkyRgb(58, 58, 58), {SkyRgb(56, 56, 56), SkyRgb(56, 60, 56), SkyRgb(64, 60, 64)}, 3},
    {"20", 20, SkyRgb(96, 96, 96), {SkyRgb(96, 92, 96), SkyRgb(104, 100, 104)}, 2},
    {"25", 25, SkyRgb(0, 0, 170), {SkyRgb(0, 0, 168), SkyRgb(0, 0, 176)}, 2},
    {"30", 30, SkyRgb(85, 85, 255), {SkyRgb(88, 84, 255), SkyRgb(88, 88, 255)}, 2},
    {"35", 35, SkyRgb(0, 127, 255), {SkyRgb(0, 124, 255), SkyRgb(0, 128, 255)}, 2},
    {"40", 40, SkyRgb(127, 159, 255), {SkyRgb(128, 156, 255), SkyRgb(128, 160, 255)}, 2},
    {"45", 45, SkyRgb(181, 197, 255), {SkyRgb(184, 196, 255), SkyRgb(184, 200, 255)}, 2},
    {"50", 50, SkyRgb(223, 127, 255), {SkyRgb(224, 124, 255), SkyRgb(224, 128, 255)}, 2},
    {"60", 60, SkyRgb(255, 127, 255), {SkyRgb(255, 124, 255), SkyRgb(255, 128, 255)}, 2},
    {"70", 70, SkyRgb(255, 127, 159), {SkyRgb(255, 124, 160), SkyRgb(255, 128, 160)}, 2},
    {"80", 80, SkyRgb(255, 159, 127), {SkyRgb(255, 156, 128), SkyRgb(255, 160, 128)}, 2},
    {"100", 100, SkyRgb(255, 191, 127), {SkyRgb(255, 188, 128), SkyRgb(255, 192, 128)}, 2},
    {"120", 120, SkyRgb(223, 255, 127), {SkyRgb(224, 252, 128), SkyRgb(224, 255, 128)}, 2},
    {"140", 140, SkyRgb(255, 223, 127), {SkyRgb(255, 220, 128), SkyRgb(255, 224, 128)}, 2},
    {"160", 160, SkyRgb(255, 191, 0), {SkyRgb(255, 188, 0), SkyRgb(255, 192, 0)}, 2},
    {"180", 180, SkyRgb(255, 127, 0), {SkyRgb(255, 124, 0), SkyRgb(255, 128, 0)}, 2},
    {"200", 200, SkyRgb(255, 85, 255), {SkyRgb(255, 84, 255), SkyRgb(255, 88, 255)}, 2},
    {"240", 240, SkyRgb(255, 0, 191), {SkyRgb(255, 0, 192)}, 1},
    {"260", 260, SkyRgb(255, 64, 0), {SkyRgb(255, 60, 0), SkyRgb(255, 68, 0)}, 2},
}};

inline constexpr uint32_t SkyGridColour = SkyRgb(85, 85, 85);
// Read from the picture, this colour empties the temperature text.
inline constexpr uint32_t SkyClearColour = SkyRgb(88, 92, 88);
// A grid-line colour at which the lookup reads one pixel left and down instead.
inline constexpr uint32_t SkyGridStepColour = SkyRgb(93, 85, 93);

// Index into SkyBands of a picture colour (its own or an accepted near one), or -1.
constexpr int SkyBandOfColour(uint32_t rgb) {
    for (int i = 0; i < int(SkyBands.size()); ++i) {
        const TSkyBand& b = SkyBands[std::size_t(i)];
        if (b.Colour == rgb) return i;
        for (int k = 0; k < b.AcceptedCount; ++k)
            if (b.Accepted[k] == rgb) return i;
    }
    return -1;
}

// The band of a temperature: the highest band whose lower edge is not above it;
// colder than the first band still counts as the first band.
constexpr int SkyBandOfKelvin(double kelvin) {
    int band = 0;
    for (int i = 1; i < int(SkyBands.size()); ++i)
        if (SkyBands[std::size_t(i)].Kelvin <= kelvin) band = i;
    return band;
}

struct TSkyHotSpot {
    const char* Name;   // the caption of the label shown while inside the box
    int32_t XMin, XMax, YMin, YMax;  // inclusive picture pixels
    const char* Text;   // the temperature shown inside the box
};

inline constexpr std::array<TSkyHotSpot, 6> SkyHotSpots{{
    {"Centaurus A", 730, 734, 381, 383, "2211"},
    {"Sagittarius A", 591, 593, 341, 343, "4650"},
    {"Virgo A", 759, 761, 221, 223, "480"},
    {"Cygnus A", 524, 526, 141, 143, "3850"},
    {"Cassiopeia A", 418, 420, 90, 92, "3391"},
    {"Taurus A", 224, 226, 195, 197, "1160"},
}};

}  // namespace korvo
