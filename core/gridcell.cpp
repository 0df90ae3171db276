/*
 * Formats numbers for the result tables. AppendFixed builds fixed-point text by hand and leaves
 * unusual inputs to snprintf; the other helpers pad texts or quote CSV fields.
 */
#include "core/gridcell.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvo {

void AppendFixed(std::string& out, ext v, int decimals) {
    // Non-finite values, place counts outside 0..9 and magnitudes of 1e15 or more go to snprintf,
    // with a negative place count taken as 0.
    if (!std::isfinite(v) || decimals < 0 || decimals > 9 || std::fabs(v) >= 1e15L) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*Lf", decimals < 0 ? 0 : decimals, v);
        out += buf;
        return;
    }
    static constexpr uint64_t Pow10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                           1000000000};
    const bool negative = v < 0;
    const ext scaled = std::fabs(v) * static_cast<ext>(Pow10[decimals]);
    // With the 1e-9 tolerance below, 2.345 with two places, scaled to about 234.5, rounds up to
    // 235 and reads 2.35.
    ext whole = std::floor(scaled);
    // The texts are made from the decimal digits of the value, so a value that
    // is a tie only up to the last binary digits still rounds up.
    if (scaled - whole >= 0.5L - 1e-9L) whole += 1;
    const uint64_t units = static_cast<uint64_t>(whole);
    const uint64_t intPart = units / Pow10[decimals];
    const uint64_t fracPart = units % Pow10[decimals];

    char buf[48];
    char* p = buf;
    if (negative) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, intPart).ptr;
    if (decimals > 0) {
        *p++ = '.';
        char digits[16];
        char* end = std::to_chars(digits, digits + sizeof digits, fracPart).ptr;
        // The fraction is left-padded with zeros to the place count: units 1005 with three places
        // split into 1 and 5, written 1.005.
        for (int pad = decimals - static_cast<int>(end - digits); pad > 0; --pad) *p++ = '0';
        for (char* d = digits; d < end; ++d) *p++ = *d;
    }
    out.append(buf, static_cast<std::size_t>(p - buf));
}

std::string FixedText(ext v, int decimals) {
    std::string s;
    AppendFixed(s, v, decimals);
    return s;
}

void PadLeft(std::string& text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
}

void AppendCsvField(std::string& out, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // A quote is doubled inside the quoted field: a"b is written "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace korvo
