/*
 * Reads and writes a station table, a grid of text cells with column widths, fixed heading rows
 * and columns and merged ranges, in a sectioned key=value file and in CSV, and turns one row into
 * the home or DX station. StationTable keeps its cells in one row-major vector. Its shape comes
 * from its constructor or Resize and never from a loaded file, so cells a file places beyond it
 * are kept in `outside` and written back on the next save. Loading parses into a copy and assigns
 * it only on success, and saving goes through an atomic file write. The selection functions check
 * a row's zone and position before they change the shared station globals.
 */
#include "core/stationfile.h"

#include "core/atomicfile.h"
#include "core/services.h"
#include "core/timebase.h"
#include "core/trackerranges.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

namespace korvo {

// Starts false; in the code here only SelectDxFromRow sets it, to true, once a usable DX row has
// been read.
bool DxZoneKnown = false;

// ---------------------------------------------------------------- the table

StationTable::StationTable(int cols, int rows)
    : cols_(std::max(cols, 0)), rows_(std::max(rows, 0)), cells_(static_cast<size_t>(cols_) * rows_) {}

// Negative sizes become zero. Cells in both the old and the new shape keep their text, moved from
// index r*oldCols+c to r*newCols+c. Going from 3 columns by 2 rows to 2 by 3 keeps columns 0–1 of
// rows 0–1 and leaves row 2 empty.
void StationTable::Resize(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    // The same shape returns before anything is touched, so unions and widths survive a call that
    // changes nothing.
    if (cols == cols_ && rows == rows_) return;
    std::vector<std::string> next(static_cast<size_t>(cols) * rows);
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c)
            next[static_cast<size_t>(r) * cols + c] = std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
    cells_ = std::move(next);
    cols_ = cols;
    rows_ = rows;
    // A union whose far corner now falls outside is dropped whole, not clipped, and widths past
    // the last column go too; `outside` is left as it is.
    std::erase_if(unions, [&](const Union& u) { return u.lastCol >= cols_ || u.lastRow >= rows_; });
    if (colWidths.size() > static_cast<size_t>(cols_)) colWidths.resize(cols_);
}

// Coordinates that Contains rejects give a reference to one static empty string, so RowEmpty and
// the writers can ask for any cell and the reference stays valid.
const std::string& StationTable::Cell(int col, int row) const {
    static const std::string empty;
    if (!Contains(col, row)) return empty;
    return cells_[static_cast<size_t>(row) * cols_ + col];
}

// Writes outside the table are dropped silently; the file reader checks Contains first so it can
// keep such text elsewhere.
void StationTable::SetCell(int col, int row, std::string text) {
    if (Contains(col, row)) cells_[static_cast<size_t>(row) * cols_ + col] = std::move(text);
}

bool StationTable::RowEmpty(int row) const {
    for (int c = 0; c < cols_; ++c)
        if (!Cell(c, row).empty()) return false;
    return true;
}

// Empties every cell but keeps the shape and the fixed row and column counts; the readers cap or
// keep those counts afterwards.
void StationTable::Clear() {
    for (auto& s : cells_) s.clear();
    unions.clear();
    colWidths.clear();
    outside.clear();
}

// ---------------------------------------------------------------- text helpers

namespace {

// Stands for a line break inside a cell, since each cell must stay on one line of the file.
constexpr const char* LineBreakTag = "ProfGridTag";
constexpr const char* AboutText = "v3.4.3";  // gives format version 34300: UTF-8 text
// Assumed when [Grid] has no About key or an unreadable one, so such a file's text is taken as
// UTF-8 unless its bytes are not valid UTF-8.
constexpr int CurrentFormatVersion = 34300;

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again and the loop ends.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Only spaces and tabs are trimmed; a CR or other whitespace stays part of the text.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// Decodes each sequence to its code point so it can refuse overlong forms, surrogates and values
// above the Unicode maximum as well as bad lead or continuation bytes; an empty string is valid.
bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the string fails.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Each length has a smallest code point, and anything below it is an overlong encoding of
        // a character that fits in fewer bytes.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Writes one to three bytes, so it covers code points below 0x10000; every value Cp1252ToUtf8
// passes is below that.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Text from files of older grids is in the Western Windows code page.
std::string Cp1252ToUtf8(const std::string& s) {
    static const uint16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Bytes 0x80 to 0x9F grow to up to three bytes and 0xA0 to 0xFF to two, hence the extra
    // reserve.
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (unsigned char c : s) {
        // ASCII passes as is, bytes 0x80–0x9F go through the table, and bytes from 0xA0 up map to
        // the code point of the same value.
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0xA0) AppendUtf8(out, high[c - 0x80]);
        else AppendUtf8(out, c);
    }
    return out;
}

// At most nine digits, so std::stoi cannot overflow; signs, blanks and an empty string are
// refused. For example "012" gives 12 and "1234567890" fails.
bool ParseUnsigned(const std::string& s, int& value) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    value = std::stoi(s);
    return true;
}

// "col row" with one blank, both decimal.
bool ParseCellKey(const std::string& key, int& col, int& row) {
    const std::string k = Trim(key);
    // The first blank splits the two numbers, and blanks before the row are trimmed. For example
    // "3  7" gives column 3, row 7, while "3,7" and "3 7 x" fail.
    const size_t blank = k.find(' ');
    if (blank == std::string::npos) return false;
    return ParseUnsigned(k.substr(0, blank), col) && ParseUnsigned(Trim(k.substr(blank + 1)), row);
}

// A whole string that is a number, with '.' or ',' as decimal point.
bool ParseCleanDouble(std::string s, double& value) {
    s = Trim(s);
    // Both separators become '.', so "1,5" reads 1.5; "1,234.5" then holds two points and fails.
    std::replace(s.begin(), s.end(), ',', '.');
    // std::from_chars takes no leading '+', so one is removed here.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    // The first-character test refuses words such as "inf" and "nan". "-inf" gets past it but is
    // refused by the isfinite test below.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.' || s[0] == '-')) return false;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole string must be used, so "12 h" fails.
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(value);
}

// A value outside long long gives result_out_of_range and fails, and "1.0" fails because the point
// is not used up.
bool ParseCleanInteger(std::string s, long long& value) {
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && ec == std::errc() && ptr == s.data() + s.size();
}

// Uses at most 15 significant digits in the shorter of fixed or scientific form, so 0.1 is written
// "0.1" and 1e20 "1e+20".
std::string FormatNumber(double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

enum class ValueKind { Text, Integer, Real, Keep, Empty, Unknown };

// Maps the three hex digits in front of each [Value] line to how the rest is read; an Unknown kind
// makes the reader skip the line as damaged.
ValueKind KindOf(int code) {
    switch (code) {
        case 0x000: case 0x001: return ValueKind::Empty;
        case 0x008: case 0x100: case 0x102: return ValueKind::Text;
        case 0x002: case 0x003: case 0x010: case 0x011: case 0x012: case 0x013: case 0x014: case 0x015:
            return ValueKind::Integer;
        case 0x004: case 0x005: case 0x006: return ValueKind::Real;
        case 0x007: case 0x00B: return ValueKind::Keep;  // date, boolean: shown as they were written
        default: return ValueKind::Unknown;
    }
}

// Files this program writes say in [Grid] that their cell texts carry
// escapes, so that a cell holding the text of the line-break tag itself comes
// back as that text. Files without the key are read as they always were.
constexpr const char* EscapedTextKey = "TextEscapes";
constexpr char Escape = '\x1B';
constexpr std::size_t TagLength = std::char_traits<char>::length(LineBreakTag);

// std::string::compare clamps the length at the end of the string, so a tag cut off by the end
// does not match.
bool TagAt(const std::string& s, std::size_t i) { return s.compare(i, TagLength, LineBreakTag) == 0; }

std::string DecodeText(const std::string& raw, int version, bool escaped) {
    // Older formats wrote the Windows code page; newer ones UTF-8, but a hand
    // edit in another editor may have left code page bytes behind.
    std::string s = (version < 34000 || !ValidUtf8(raw)) ? Cp1252ToUtf8(raw) : raw;
    // Without the escape key every tag becomes a line break and an escape byte stays as it is.
    if (!escaped) {
        ReplaceAll(s, LineBreakTag, "\n");
        return s;
    }
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // An escape copies the next byte literally. A cell holding the tag text is written as ESC
        // plus the tag: reading copies the first letter, and the rest no longer starts a tag, so
        // it is copied byte by byte. A lone escape at the very end is kept as an ordinary byte.
        if (s[i] == Escape && i + 1 < s.size()) {
            out += s[i + 1];  // the escaped character as it is
            i += 2;
        } else if (TagAt(s, i)) {
            out += '\n';
            i += TagLength;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// A line break ("\n") becomes the tag, so that other readers of the format
// see it as one. The escape character and the first letter of a tag that is
// the cell's own text are escaped. A carriage return stays a raw byte inside
// the line (the reader splits lines at LF only and drops just the one CR of
// the line end), so CR LF and a lone CR come back exactly.
std::string EncodeText(const std::string& text) {
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            s += LineBreakTag;
        } else if (c == Escape || TagAt(text, i)) {
            s += Escape;
            s += c;
        } else if (c != '\0') {
            s += c;
        }
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------- version

int GridFormatVersion(const std::string& about) {
    // Takes up to five characters after the first and drops one point so the rest parses as a
    // decimal. For example "v3.4.3" gives "3.4.3", the second-to-last point is removed to leave
    // "3.43", and 3.43 × 10000 = 34300. "v3.4." loses its trailing point and gives 34000.
    if (about.size() < 2) return 0;
    std::string s = about.substr(1, 5);
    if (!s.empty() && s.back() == '.') s.pop_back();
    else if (s.size() >= 2 && s[s.size() - 2] == '.') s.erase(s.size() - 2, 1);
    double v = 0;
    // Zero means no usable version: text that is not a number, a negative value or anything above
    // 1000.
    if (!ParseCleanDouble(s, v) || v < 0 || v > 1000) return 0;
    // lround keeps a product such as 34299.9999 from truncating to one less.
    return static_cast<int>(std::lround(v * 10000.0));
}

// ---------------------------------------------------------------- reading

StationLoadResult ParseStationTable(const std::string& bytes, StationTable& table) {
    // `found` is set because the bytes are already in hand; only the lack of every known section
    // is an error.
    StationLoadResult res;
    res.found = true;

    struct Line {
        std::string key, value;
    };
    std::map<std::string, std::string> grid;
    std::vector<Line> values, formulas, unions, widths;

    std::string section;
    bool inSection = false;
    bool anyKnownSection = false;
    size_t pos = 0;
    // A UTF-8 byte order mark at the start is skipped.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < bytes.size()) {
        // Lines end at LF, and the one CR before it is dropped below, so a raw CR that EncodeText
        // left inside a cell's text stays part of the line.
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Empty lines and lines starting with ';' are comments and are not counted as damaged.
        if (line.empty() || line[0] == ';') continue;
        // A bracketed line opens a section. Key lines in any section other than the five are
        // ignored without being counted.
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = line.substr(1, line.size() - 2);
            inSection = true;
            if (section == "Grid" || section == "Value" || section == "Formula" || section == "Unions" ||
                section == "Col.Width")
                anyKnownSection = true;
            continue;
        }
        const bool known = section == "Grid" || section == "Value" || section == "Formula" || section == "Unions" ||
                           section == "Col.Width";
        if (inSection && !known) continue;  // presentation we do not keep
        const size_t eq = line.find('=');
        // Lines before the first section, lines without '=' and lines holding a NUL byte are
        // counted as damaged.
        if (!inSection || eq == std::string::npos || line.find('\0') != std::string::npos) {
            ++res.skippedLines;
            continue;
        }
        Line l{line.substr(0, eq), line.substr(eq + 1)};
        // Grid keys are trimmed, and a later duplicate replaces an earlier one. The other sections
        // keep every line in file order, so when they are applied the later line for a cell wins.
        if (section == "Grid") grid[Trim(l.key)] = l.value;
        else if (section == "Value") values.push_back(std::move(l));
        else if (section == "Formula") formulas.push_back(std::move(l));
        else if (section == "Unions") unions.push_back(std::move(l));
        else widths.push_back(std::move(l));
    }

    // The table has not been touched yet, so this error leaves it as it was.
    if (!anyKnownSection) {
        res.error = "the file holds no station table";
        return res;
    }

    res.formatVersion = CurrentFormatVersion;
    // An About value that gives no version is counted as damaged, and the current version is kept.
    if (auto it = grid.find("About"); it != grid.end()) {
        const int v = GridFormatVersion(it->second);
        if (v > 0) res.formatVersion = v;
        else ++res.skippedLines;
    }
    // Returns the fallback for a missing key. It also returns the fallback, counting one damaged
    // line, when the value is not a plain unsigned number.
    auto gridCount = [&](const char* key, int fallback) {
        auto it = grid.find(key);
        if (it == grid.end()) return fallback;
        int v = 0;
        if (!ParseUnsigned(Trim(it->second), v)) {
            ++res.skippedLines;
            return fallback;
        }
        return v;
    };
    bool escaped = false;
    // Only the exact value "1" turns on escape decoding; StationTableText always writes it.
    if (auto it = grid.find(EscapedTextKey); it != grid.end()) escaped = Trim(it->second) == "1";
    // The shape keys are checked, but the table keeps its own shape.
    gridCount("AbsoluteColCount", 5);
    gridCount("AbsoluteRowCount", 5);
    const int fixedCols = gridCount("AbsoluteFixedCols", 1);
    const int fixedRows = gridCount("AbsoluteFixedRows", 1);

    // Clearing keeps the shape, so a file of another size is fitted into the current table and its
    // fixed counts are capped by it. For example AbsoluteFixedRows=3 on a 2-row table gives 2.
    table.Clear();
    table.fixedCols = std::min(fixedCols, table.Cols());
    table.fixedRows = std::min(fixedRows, table.Rows());

    for (const Line& l : widths) {
        int col = 0, w = 0;
        // A width for a column past the table is skipped. colWidths is padded with zeros for
        // columns the file does not name, and the writer leaves zero widths out.
        if (!ParseUnsigned(Trim(l.key), col) || !ParseUnsigned(Trim(l.value), w) || col >= table.Cols()) {
            ++res.skippedLines;
            continue;
        }
        if (table.colWidths.size() <= static_cast<size_t>(col)) table.colWidths.resize(col + 1, 0);
        table.colWidths[col] = w;
    }
    for (const Line& l : unions) {
        StationTable::Union u;
        // Both corners must lie inside the table, with the far corner not before the first, so a
        // kept union never needs clipping.
        if (!ParseCellKey(l.key, u.col, u.row) || !ParseCellKey(l.value, u.lastCol, u.lastRow) ||
            !table.Contains(u.col, u.row) || !table.Contains(u.lastCol, u.lastRow) || u.lastCol < u.col ||
            u.lastRow < u.row) {
            ++res.skippedLines;
            continue;
        }
        table.unions.push_back(u);
    }

    // Cells are in the file only from format 23000 on.
    if (res.formatVersion < 23000) {
        res.ignoredCells = static_cast<int>(formulas.size() + values.size());
        formulas.clear();
        values.clear();
    }
    table.outside.clear();
    // Where each outside cell sits in `outside`: a later line for the same
    // cell replaces the text, found in constant time however many there are.
    std::unordered_map<uint64_t, std::size_t> outsideAt;
    // A cell inside the table is set directly. One beyond it goes to `outside`, and outsideAt maps
    // its packed column and row to its index there.
    auto setCell = [&](int col, int row, std::string text) {
        if (table.Contains(col, row)) {
            table.SetCell(col, row, std::move(text));
            return;
        }
        ++res.outsideCells;
        // The column goes in the high 32 bits and the row in the low 32, so each pair gets its own
        // key; column 2, row 5 gives 0x0000000200000005.
        const uint64_t key = uint64_t(uint32_t(col)) << 32 | uint32_t(row);
        const auto [it, added] = outsideAt.try_emplace(key, table.outside.size());
        if (added) table.outside.push_back({col, row, std::move(text)});
        else table.outside[it->second].text = std::move(text);
    };
    // Without a formula engine a formula cell shows its formula text.
    for (const Line& l : formulas) {
        int col = 0, row = 0;
        if (!ParseCellKey(l.key, col, row)) {
            ++res.skippedLines;
            continue;
        }
        // Formulas are applied before values, so a [Value] line for the same cell replaces the
        // formula text.
        setCell(col, row, DecodeText(l.value, res.formatVersion, escaped));
    }
    for (const Line& l : values) {
        int col = 0, row = 0, code = 0;
        // The value must hold at least the three-digit kind code.
        if (!ParseCellKey(l.key, col, row) || l.value.size() < 3) {
            ++res.skippedLines;
            continue;
        }
        // Exactly three hex digits are read. For example "100abc" gives code 0x100, a Text kind,
        // with the text "abc".
        const auto [ptr, ec] = std::from_chars(l.value.data(), l.value.data() + 3, code, 16);
        if (ec != std::errc() || ptr != l.value.data() + 3) {
            ++res.skippedLines;
            continue;
        }
        const std::string raw = l.value.substr(3);
        std::string text;
        switch (KindOf(code)) {
            case ValueKind::Unknown:
                ++res.skippedLines;
                continue;
            case ValueKind::Empty:
                break;
            case ValueKind::Text:
            case ValueKind::Keep:
                text = DecodeText(raw, res.formatVersion, escaped);
                break;
            // Integers are written back in normal form; "002 +42" gives raw " +42", which is
            // trimmed, loses its '+' and reads "42".
            case ValueKind::Integer: {
                long long v = 0;
                if (!ParseCleanInteger(raw, v)) {
                    ++res.skippedLines;
                    continue;
                }
                text = std::to_string(v);
                break;
            }
            // "004 2,50" gives 2.5 and the text "2.5".
            case ValueKind::Real: {
                double v = 0;
                if (!ParseCleanDouble(raw, v)) {
                    ++res.skippedLines;
                    continue;
                }
                text = FormatNumber(v);
                break;
            }
        }
        // An empty result clears a cell inside the table but never adds an empty entry to
        // `outside`.
        if (table.Contains(col, row) || !text.empty()) setCell(col, row, std::move(text));
    }
    if (res.ignoredCells > 0)
        res.messages.push_back("format " + std::to_string(res.formatVersion) + " stores no cells: " +
                               std::to_string(res.ignoredCells) + (res.ignoredCells == 1 ? " cell" : " cells") +
                               " ignored");
    // The count rises once for each line applied beyond the table.
    if (res.outsideCells > 0)
        res.messages.push_back(std::to_string(res.outsideCells) +
                               (res.outsideCells == 1 ? " cell lies" : " cells lie") + " beyond the table's " +
                               std::to_string(table.Cols()) + " columns and " + std::to_string(table.Rows()) +
                               " rows: not shown, kept for the next save");
    if (res.skippedLines > 0)
        res.messages.push_back(std::to_string(res.skippedLines) +
                               (res.skippedLines == 1 ? " damaged line was skipped" : " damaged lines were skipped"));
    return res;
}

// A path that does not exist is not an error: found stays false, the error stays empty and the
// table is unchanged.
StationLoadResult LoadStationTable(const std::string& path, StationTable& table) {
    StationLoadResult res;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return res;  // missing: the table stays as it is
    res.found = true;
    if (S_ISDIR(st.st_mode)) {
        res.error = "it is a folder";
        return res;
    }
    // Binary mode keeps CR bytes, which the parser handles itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        res.error = std::strerror(errno);
        return res;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        res.error = "read error";
        return res;
    }
    // Parse into a copy so that an unusable file leaves the table untouched.
    StationTable next = table;
    res = ParseStationTable(buf.str(), next);
    // On success the parsed copy replaces the table whole, its widths and unions included.
    if (res.error.empty()) table = std::move(next);
    return res;
}

// ---------------------------------------------------------------- writing

std::string StationTableText(const StationTable& t) {
    // Every line ends in CR LF, and a blank line follows each section.
    std::string out;
    auto line = [&](const std::string& s) {
        out += s;
        out += "\r\n";
    };
    // The header always names the current format and TextEscapes=1, so the reader decodes these
    // files with escapes; the presentation keys have fixed values.
    line("[Grid]");
    line(std::string("About=") + AboutText);
    line("AbsoluteColCount=" + std::to_string(t.Cols()));
    line("AbsoluteRowCount=" + std::to_string(t.Rows()));
    line("AbsoluteFixedCols=" + std::to_string(t.fixedCols));
    line("AbsoluteFixedRows=" + std::to_string(t.fixedRows));
    line("DefaultColWidth=64");
    line("DefaultRowHeight=20");
    line("SortColumn=1");
    line("SpreadsheetEnabled=1");
    line(std::string(EscapedTextKey) + "=1");
    line("");
    bool anyWidth = false;
    for (size_t c = 0; c < t.colWidths.size(); ++c) {
        // Zero or negative widths are left out, and the reader treats a missing width as zero.
        if (t.colWidths[c] <= 0) continue;
        if (!anyWidth) line("[Col.Width]");
        anyWidth = true;
        line(std::to_string(c) + "=" + std::to_string(t.colWidths[c]));
    }
    if (anyWidth) line("");
    if (!t.unions.empty()) {
        line("[Unions]");
        for (const auto& u : t.unions)
            line(std::to_string(u.col) + " " + std::to_string(u.row) + "=" + std::to_string(u.lastCol) + " " +
                 std::to_string(u.lastRow));
        line("");
    }
    bool anyValue = false;
    // Every non-empty cell is written with kind code 100, which KindOf reads as hex 0x100, a Text
    // kind, so numbers and formula texts come back as plain text.
    for (int r = 0; r < t.Rows(); ++r)
        for (int c = 0; c < t.Cols(); ++c) {
            const std::string& s = t.Cell(c, r);
            if (s.empty()) continue;
            if (!anyValue) line("[Value]");
            anyValue = true;
            line(std::to_string(c) + " " + std::to_string(r) + "=100" + EncodeText(s));
        }
    // Outside cells follow the table's own cells under the same [Value] header, so a load–save
    // round trip keeps them.
    for (const auto& o : t.outside) {
        if (o.text.empty()) continue;
        if (!anyValue) line("[Value]");
        anyValue = true;
        line(std::to_string(o.col) + " " + std::to_string(o.row) + "=100" + EncodeText(o.text));
    }
    if (anyValue) line("");
    return out;
}

// The error string is optional and is written only on failure.
bool SaveStationTable(const std::string& path, const StationTable& table, std::string* error) {
    std::string why;
    if (WriteFileAtomically(path, StationTableText(table), why)) return true;
    if (error) *error = why;
    return false;
}

// ---------------------------------------------------------------- CSV

std::string StationTableCsv(const StationTable& t, bool keepRowNumbers) {
    std::string out;
    // With keepRowNumbers, trailing empty rows are dropped and inner ones become empty lines, so
    // line n holds table row n−1. Without it every empty row is left out.
    int last = t.Rows() - 1;
    while (keepRowNumbers && last >= 0 && t.RowEmpty(last)) --last;
    for (int r = 0; r <= last; ++r) {
        if (t.RowEmpty(r)) {
            if (keepRowNumbers) out += "\r\n";
            continue;
        }
        for (int c = 0; c < t.Cols(); ++c) {
            if (c > 0) out += ',';
            const std::string& s = t.Cell(c, r);
            // A field is quoted only when it holds a comma, quote, CR or LF, and quotes inside it
            // are doubled, so a"b becomes "a""b".
            if (s.find_first_of(",\"\r\n") == std::string::npos) {
                out += s;
            } else {
                out += '"';
                for (char ch : s) {
                    if (ch == '"') out += '"';
                    out += ch;
                }
                out += '"';
            }
        }
        out += "\r\n";
    }
    return out;
}

// Reads CSV into a cleared copy that keeps the table's shape and fixed counts, and assigns the
// copy only when the whole text parses. On false, the table and *leftOut are not written.
bool ParseStationCsv(const std::string& csv, StationTable& table, int* leftOut) {
    StationTable next = table;
    next.Clear();
    int row = 0, col = 0, outside = 0;
    std::string field;
    bool quoted = false, wasQuoted = false;
    // An empty field leaves its cell empty. A non-empty field beyond the table is only counted,
    // not kept, unlike cells beyond the table in the station file.
    auto endField = [&] {
        if (!field.empty()) {
            if (next.Contains(col, row)) next.SetCell(col, row, field);
            else ++outside;
        }
        field.clear();
        wasQuoted = false;
        ++col;
    };
    size_t i = 0;
    const size_t n = csv.size();
    while (i < n) {
        const char c = csv[i];
        if (quoted) {
            // Inside quotes a doubled quote is one quote character, and CR or LF are field text; a
            // single quote ends the quoted part.
            if (c == '"') {
                if (i + 1 < n && csv[i + 1] == '"') {
                    field += '"';
                    i += 2;
                    continue;
                }
                quoted = false;
            } else {
                field += c;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            // A quote may only open a field.
            if (!field.empty() || wasQuoted) return false;  // a quote inside an unquoted field
            quoted = wasQuoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line end, and a lone CR ends a line too.
            if (c == '\r' && i + 1 < n && csv[i + 1] == '\n') ++i;
            // A blank line ends no field but still moves to the next row, matching the empty lines
            // StationTableCsv writes with keepRowNumbers.
            if (col > 0 || !field.empty()) endField();
            col = 0;
            ++row;
        } else {
            if (wasQuoted) return false;  // text after a closing quote
            field += c;
        }
        ++i;
    }
    // An unterminated quote fails the whole parse.
    if (quoted) return false;
    // The last line need not have a line end.
    if (col > 0 || !field.empty()) endField();
    table = std::move(next);
    if (leftOut) *leftOut = outside;
    return true;
}

// Counts the non-empty rows below the fixed heading rows.
int StationCount(const StationTable& t) {
    int count = 0;
    for (int r = t.fixedRows; r < t.Rows(); ++r)
        if (!t.RowEmpty(r)) ++count;
    return count;
}

// ---------------------------------------------------------------- selection

namespace {

size_t SkipBlanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

// The hemisphere letter: the first character after any blanks.
std::string LetterOf(const std::string& s) {
    const size_t i = SkipBlanks(s);
    return i < s.size() ? CutTo(s.substr(i), 1) : std::string();
}

}  // namespace

// Reads the leading digits after any blanks and one sign, and stops at the first non-digit. So "
// 42 N" gives 42, and text with no digits gives 0. The sign is skipped but not applied, so "-5"
// reads 5, and values above the int32 maximum are capped there.
int32_t CellWhole(const std::string& text) {
    size_t i = SkipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(v);
}

// Builds a plain number string from the longest leading number, parses it as long double and
// ignores any trailing text. For example " -7,5 h" becomes "-7.5" and gives -7.5.
ext CellDecimal(const std::string& text) {
    size_t i = SkipBlanks(text);
    std::string num;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') num += '-';
        ++i;
    }
    bool digits = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        num += text[i];
        digits = true;
    }
    // A point or comma counts only when a digit follows it, so "3." reads 3 and ",5" reads 0.5.
    if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') &&
        std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        num += '.';
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) num += text[i];
        digits = true;
    }
    // Text with no digits, such as "N" or an empty cell, gives zero.
    if (!digits) return 0;
    bool tinyExponent = false;
    // An exponent is taken only when it has digits, so "2e" reads 2 and "2e-3" reads 0.002.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) exp += text[j++];
            num += exp;
            tinyExponent = exp[1] == '-';
        }
    }
    long double v = 0;
    const auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large must not pass for zero, so it
        // reads as an infinity that every range check refuses.
        if (tinyExponent) return 0;
        const ext huge = std::numeric_limits<ext>::infinity();
        return num[0] == '-' ? -huge : huge;
    }
    // Any other parse failure gives zero.
    if (ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

namespace {

// Both station records name these fields alike; the grid square is the DX record's own.
template <class Station>
void ReadStationRow(const StationTable& t, int row, Station& s) {
    // The zone is read with CellDecimal, so a fraction such as 5.5 is kept; each part of an angle
    // is read with CellWhole.
    s.Location = CutTo(t.Cell(ColLocation, row), 15);
    s.CallSign = CutTo(t.Cell(ColCallSign, row), 8);
    s.UtcZone = CellDecimal(t.Cell(ColUtcZone, row));
    s.LatDeg = CellWhole(t.Cell(ColLatDeg, row));
    s.LatMin = CellWhole(t.Cell(ColLatMin, row));
    s.LatSec = CellWhole(t.Cell(ColLatSec, row));
    s.LatHemisphere = LetterOf(t.Cell(ColLatHemisphere, row));
    s.LonDeg = CellWhole(t.Cell(ColLonDeg, row));
    s.LonMin = CellWhole(t.Cell(ColLonMin, row));
    s.LonSec = CellWhole(t.Cell(ColLonSec, row));
    s.LonHemisphere = LetterOf(t.Cell(ColLonHemisphere, row));
}

// The first cell of a row whose zone or position is impossible, as
// "UTC zone '1e10'"; empty when the row can be used.
std::string ImpossibleStationCell(const StationTable& t, int row) {
    struct Check {
        int col;
        const char* name;
        ext lo, hi;
    };
    // The fields are checked in this order, so the first failing one is reported. Degrees start at
    // zero because CellWhole never returns a negative value.
    static const Check checks[] = {
        {ColUtcZone, "UTC zone", -MaxZoneHours, MaxZoneHours},
        {ColLatDeg, "latitude degrees", 0, LatitudeRange.Hi},
        {ColLatMin, "latitude minutes", ArcMinuteRange.Lo, ArcMinuteRange.Hi},
        {ColLatSec, "latitude seconds", ArcSecondRange.Lo, ArcSecondRange.Hi},
        {ColLonDeg, "longitude degrees", 0, LongitudeRange.Hi},
        {ColLonMin, "longitude minutes", ArcMinuteRange.Lo, ArcMinuteRange.Hi},
        {ColLonSec, "longitude seconds", ArcSecondRange.Lo, ArcSecondRange.Hi},
    };
    for (const Check& c : checks) {
        const std::string& text = t.Cell(c.col, row);
        // Only the zone is read as a decimal, so "1e10" is refused as out of range and "1e999" as
        // an infinity.
        const ext v = c.col == ColUtcZone ? CellDecimal(text) : static_cast<ext>(CellWhole(text));
        if (v < c.lo || v > c.hi) return std::string(c.name) + " '" + text + "'";
    }
    // Each field may be in range and the angle still beyond the pole or the
    // date line: 90° 59' 59".
    auto whole = [&](const char* name, int degCol, bool latitude) -> std::string {
        // Relies on the minute and second columns following the degree column directly.
        const int32_t d = CellWhole(t.Cell(degCol, row)), m = CellWhole(t.Cell(degCol + 1, row)),
                      s = CellWhole(t.Cell(degCol + 2, row));
        if (latitude ? LatitudeDmsHolds(d, m, s) : LongitudeDmsHolds(d, m, s)) return {};
        return std::string(name) + " '" + std::to_string(d) + " " + std::to_string(m) + " " + std::to_string(s) +
               "' (beyond " + (latitude ? "90" : "180") + " degrees)";
    };
    // Latitude is reported before longitude.
    if (std::string bad = whole("latitude", ColLatDeg, true); !bad.empty()) return bad;
    return whole("longitude", ColLonDeg, false);
}

// Reports a row that cannot be used; true when it can.
bool StationRowUsable(const StationTable& t, int row) {
    // Warns through Messages once for each refused row; a usable row gives no message.
    const std::string bad = ImpossibleStationCell(t, row);
    if (bad.empty()) return true;
    // Counted as the grid's row headings count, from 1 at the title row.
    Messages().Warning("The station " + t.Cell(ColCallSign, row) + " (row " + std::to_string(row + 1) +
                       ") holds an impossible " + bad + "\rIt is not used");
    return false;
}

}  // namespace

// A bad row is refused before anything is written, so it leaves the DX globals as they were.
// Otherwise the row fills DxStation, its position is turned into radians, and it is copied into
// DxHandOver with NewDxForPlanner set.
bool SelectDxFromRow(const StationTable& t, int row) {
    if (!StationRowUsable(t, row)) return false;
    TDxStation& d = DxStation;
    ReadStationRow(t, row, d);
    d.GridSquare = CutTo(t.Cell(ColGridSquare, row), 6);
    d.DxLatitude = DmsToRadians(d.LatDeg, d.LatMin, d.LatSec, d.LatHemisphere);
    d.DxLongitude = DmsToRadians(d.LonDeg, d.LonMin, d.LonSec, d.LonHemisphere);
    d.DxSelected = true;
    DxZoneKnown = true;

    DxHandOver.Latitude = d.DxLatitude;
    DxHandOver.Longitude = d.DxLongitude;
    DxHandOver.UtcZone = d.UtcZone;
    DxHandOver.Location = d.Location;
    // The hemisphere letters come from HomeStation as it stands now; SelectHomeFromRow does not
    // update them here.
    DxHandOver.HomeLatLetter = CutTo(HomeStation.LatHemisphere, 1);
    DxHandOver.HomeLonLetter = CutTo(HomeStation.LonHemisphere, 1);
    DxHandOver.NewDxForPlanner = true;
    return true;
}

// Uses the same row check and fields as the DX selection, but only HomeStation and the two home
// angles change; DxHandOver is not touched.
bool SelectHomeFromRow(const StationTable& t, int row) {
    if (!StationRowUsable(t, row)) return false;
    THomeStation& h = HomeStation;
    ReadStationRow(t, row, h);
    HomeLatitude = DmsToRadians(h.LatDeg, h.LatMin, h.LatSec, h.LatHemisphere);
    HomeLongitude = DmsToRadians(h.LonDeg, h.LonMin, h.LonSec, h.LonHemisphere);
    return true;
}

}  // namespace korvo
