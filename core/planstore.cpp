/*
 * Packs listing rows into parallel per-row vectors. Append clips each cell text to 255 bytes, adds
 * it to one shared buffer with the row's start and cell lengths, and stores the row's colours and
 * alignments as an index into a table of distinct styles. Text and Row read these back, and
 * DgrdOrder sorts the whole store in one pass.
 */
#include "core/planstore.h"

#include <algorithm>
#include <cmath>

namespace korvo {

void TPlanStore::Append(const TPlanRow& row) {
    RowStyle style;
    for (int c = 0; c < PlannerColumns; ++c) style[c] = {row.Cells[c].Font, row.Cells[c].Background, row.Cells[c].Align};
    // Rows mostly repeat the style of the row before.
    if (styles_.empty() || !(styles_[lastStyle_] == style)) {
        const auto found = std::find(styles_.begin(), styles_.end(), style);
        if (found != styles_.end()) {
            lastStyle_ = static_cast<uint16_t>(found - styles_.begin());
        } else if (styles_.size() < UINT16_MAX) {
            styles_.push_back(style);
            lastStyle_ = static_cast<uint16_t>(styles_.size() - 1);
        }
    }
    textStart_.push_back(static_cast<uint32_t>(text_.size()));
    std::array<uint8_t, PlannerColumns>& lengths = lengths_.emplace_back();
    for (int c = 0; c < PlannerColumns; ++c) {
        const std::string& t = row.Cells[c].Text;
        const std::size_t n = std::min<std::size_t>(t.size(), UINT8_MAX);  // cells are short
        text_.insert(text_.end(), t.data(), t.data() + n);
        lengths[c] = static_cast<uint8_t>(n);
    }
    kinds_.push_back(row.Kind);
    styleOf_.push_back(lastStyle_);
    day_.push_back(static_cast<int32_t>(row.DayNumber));
    // Whole minutes: UtHours 13.5 is stored as 810 and Row gives 13.5 back, so seconds are lost.
    minute_.push_back(static_cast<uint16_t>(std::lround(static_cast<double>(row.UtHours * 60))));
    dgrd_.push_back(row.Dgrd);
}

std::string_view TPlanStore::Text(std::size_t row, int col) const {
    const auto& lengths = lengths_[row];
    std::size_t start = textStart_[row];
    // A cell starts after the earlier cells' texts: with lengths 3 and 2, column 2 begins 5 bytes
    // past the row start.
    for (int c = 0; c < col; ++c) start += lengths[c];
    return {text_.data() + start, lengths[col]};
}

TPlanRow TPlanStore::Row(std::size_t row) const {
    TPlanRow out;
    out.Kind = kinds_[row];
    for (int c = 0; c < PlannerColumns; ++c) {
        const TCellStyle& s = Style(row, c);
        out.Cells[c] = {std::string(Text(row, c)), s.Font, s.Background, s.Align};
    }
    out.DayNumber = day_[row];
    out.UtHours = minute_[row] / 60.0L;
    out.Dgrd = dgrd_[row];
    return out;
}

// Assigning a fresh store releases the vectors' capacity.
void TPlanStore::Clear() { *this = TPlanStore(); }

std::size_t TPlanStore::Bytes() const {
    // Counts capacity, so reserved but unused space is included.
    return text_.capacity() + textStart_.capacity() * sizeof(uint32_t) + lengths_.capacity() * PlannerColumns +
           kinds_.capacity() + styleOf_.capacity() * sizeof(uint16_t) + day_.capacity() * sizeof(int32_t) +
           minute_.capacity() * sizeof(uint16_t) + dgrd_.capacity() * sizeof(ext) + styles_.capacity() * sizeof(RowStyle);
}

std::vector<int32_t> TPlanStore::DgrdOrder() const {
    std::vector<int32_t> order;
    // The extra room is for the -1 entries of empty rows.
    order.reserve(Size() + 64);
    bool seenDate = false;
    AppendDgrdOrder(
        order, 0, Size(), [&](std::size_t i) { return kinds_[i]; }, [&](std::size_t i) { return dgrd_[i]; }, seenDate);
    return order;
}

}  // namespace korvo
