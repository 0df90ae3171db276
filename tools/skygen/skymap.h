// Drawing the generated files: the sky temperature table and the 400 MHz sky
// map picture with its fixed colour scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/skyscale.h"
#include "tools/skygen/skymodel.h"

namespace korvo::skygen {

inline constexpr int MapWidth = 800;
inline constexpr int MapHeight = 600;
inline constexpr int MapLastY = 518;  // -90 degrees; below it is margin

// The colours drawn besides the bands, the grid and black. None of them is in
// the colour scale, so a lookup on them keeps the previous temperature.
inline constexpr uint32_t TitleColour = SkyRgb(255, 255, 0);
inline constexpr uint32_t AxisNameColour = SkyRgb(255, 255, 160);
inline constexpr uint32_t HourLabelColour = SkyRgb(0, 255, 255);
inline constexpr uint32_t DegreeLabelColour = SkyRgb(160, 255, 255);
inline constexpr uint32_t CreditColour = SkyRgb(170, 255, 170);
inline constexpr uint32_t HotSpotColour = SkyRgb(255, 255, 255);

// The sky table's file image: 751 x 516 little-endian int32, column-major,
// kelvin at 432 MHz rounded to whole kelvin.
std::string EncodeSkyTable(const Survey& survey);

// The map, 800 x 600 pixels 0xRRGGBB, top row first. Needs a QGuiApplication
// (for the fonts of the labels).
std::vector<uint32_t> DrawSkyMap(const Survey& survey);

// A 24-bit uncompressed BMP file image of the pixels (top row first).
std::string EncodeBmp24(const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace korvo::skygen
