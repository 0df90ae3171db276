// One cell of a result table as a window shows it: text, font and background
// colour, alignment. The planning engines fill tables of these so that a
// window only has to display them (a model/view table, no widget per cell).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/catalogue.h"
#include "core/state.h"

namespace korvo {

// The table colours of the planning windows.
inline constexpr TRgb RgbMoneyGreen{192, 220, 192};
inline constexpr TRgb RgbSkyBlue{166, 202, 240};
inline constexpr TRgb RgbAqua{0, 255, 255};
inline constexpr TRgb RgbBlue{0, 0, 255};
inline constexpr TRgb RgbGrey{160, 160, 164};
// The system's button-face colour; a view may map it to its palette's button colour.
inline constexpr TRgb RgbButtonFace{240, 240, 240};

enum class CellAlign : uint8_t { Centre, Left };

struct TGridCell {
    std::string Text;
    TRgb Font = RgbBlack;
    TRgb Background = RgbWhite;
    CellAlign Align = CellAlign::Centre;
    friend bool operator==(const TGridCell&, const TGridCell&) = default;
};

// Fixed-point text of v with `decimals` places (0..9), appended to out without
// touching the heap for short results. A decimal tie rounds away from zero, and
// a negative value keeps its minus sign even when it rounds to zero
// (-1e-8 with two places gives "-0.00"), as the tables show it.
void AppendFixed(std::string& out, ext v, int decimals);
std::string FixedText(ext v, int decimals);
// Blanks in front of text until it has `width` characters.
void PadLeft(std::string& text, std::size_t width);

// One RFC 4180 field: quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, const std::string& field);

}  // namespace korvo
