// A planner or rise/set listing kept compactly: a year of one-minute rows
// (several hundred thousand) in tens of megabytes. Each row keeps its texts
// side by side in one character buffer, and its colours and alignments as
// the number of a row style, of which a listing has only a handful.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/planner.h"

namespace korvo {

struct TCellStyle {
    TRgb Font = RgbBlack;
    TRgb Background = RgbWhite;
    CellAlign Align = CellAlign::Centre;
    friend bool operator==(const TCellStyle&, const TCellStyle&) = default;
};

class TPlanStore {
public:
    void Append(const TPlanRow& row);
    std::size_t Size() const { return kinds_.size(); }
    bool Empty() const { return kinds_.empty(); }

    PlanRowKind Kind(std::size_t row) const { return kinds_[row]; }
    std::string_view Text(std::size_t row, int col) const;
    const TCellStyle& Style(std::size_t row, int col) const { return styles_[styleOf_[row]][col]; }
    ext Dgrd(std::size_t row) const { return dgrd_[row]; }
    // The row as the engine made it (texts, colours, kind, instant, Dgrd).
    TPlanRow Row(std::size_t row) const;

    // Empties the store and gives its memory back.
    void Clear();
    // Bytes held, for the record.
    std::size_t Bytes() const;

    // The display order with each day's steps sorted by Dgrd (SortedByDgrd):
    // row indexes, -1 for an empty row.
    std::vector<int32_t> DgrdOrder() const;

private:
    using RowStyle = std::array<TCellStyle, PlannerColumns>;
    std::vector<char> text_;
    std::vector<uint32_t> textStart_;  // where each row's texts begin
    std::vector<std::array<uint8_t, PlannerColumns>> lengths_;
    std::vector<PlanRowKind> kinds_;
    std::vector<uint16_t> styleOf_;
    std::vector<int32_t> day_;
    std::vector<uint16_t> minute_;
    std::vector<ext> dgrd_;
    std::vector<RowStyle> styles_;
    uint16_t lastStyle_ = 0;
};

}  // namespace korvo
