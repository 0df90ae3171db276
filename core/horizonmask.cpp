/*
 * Reads, checks and evaluates horizon masks. ReadHorizonMask checks that the path is an existing
 * regular file within MaxMaskFileBytes, reads it whole and hands the text to ParseHorizonMask. The
 * parser checks every line and replaces the caller's mask only when all of them pass. The
 * THorizonMask constructor sorts the points by azimuth, which At relies on for its binary search
 * and its straight-line interpolation round north. VisibilityAt combines the plain horizon with
 * the mask. LoadHomeHorizon refills the shared HomeHorizon from its path.
 */
#include "core/horizonmask.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace korvo {

namespace {

// One number of a mask line: a plain decimal (an exponent is allowed), no
// "nan" or "inf", and nothing after it.
bool ParseDegrees(const std::string& word, ext& out) {
    // Empty words and words over 40 characters are refused before parsing.
    if (word.empty() || word.size() > 40) return false;
    const char* begin = word.data();
    if (*begin == '+') ++begin;  // from_chars takes no plus sign
    double v = 0;
    const char* end = word.data() + word.size();
    // ptr != end rejects trailing text such as "12deg". isfinite catches the "nan" and "inf" that
    // from_chars would otherwise accept.
    const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Only spaces and tabs separate words, and runs of them collapse, so "  10\t 5 " gives "10" and
// "5".
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// At most ten significant digits with trailing zeros dropped, e.g. 12.5 shows as "12.5".
std::string Degrees(ext v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10Lg", v);
    return buf;
}

}  // namespace

// An azimuth of 360 folds to 0 here too, for callers that bypass the parser. stable_sort keeps the
// given order among equal azimuths.
THorizonMask::THorizonMask(std::vector<Point> points) : points_(std::move(points)) {
    for (Point& p : points_)
        if (p.Az >= 360) p.Az -= 360;
    std::stable_sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) { return a.Az < b.Az; });
}

ext THorizonMask::At(ext azDeg) const {
    // A non-finite azimuth gives 0, the plain horizon. A single point gives its elevation at every
    // azimuth.
    if (points_.empty() || !std::isfinite(static_cast<double>(azDeg))) return 0;
    if (points_.size() == 1) return points_.front().El;
    // fmod keeps the sign, so -30 becomes 330 and 725 becomes 5. Adding 360 to a tiny negative
    // value can round to exactly 360, which the next check folds to 0.
    ext az = std::fmod(azDeg, ext(360));
    if (az < 0) az += 360;
    if (az >= 360) az = 0;
    // The first point at or beyond the azimuth; before it the one below.
    const auto next = std::lower_bound(points_.begin(), points_.end(), az,
                                       [](const Point& p, ext a) { return p.Az < a; });
    if (next != points_.end() && next->Az == az) return next->El;
    // Past the last point, hi wraps to the first. Before the first point, lo wraps to the last.
    const Point& hi = next == points_.end() ? points_.front() : *next;
    const Point& lo = next == points_.begin() ? points_.back() : *(next - 1);
    // Across north the span runs from the last point round to the first.
    ext span = hi.Az - lo.Az, along = az - lo.Az;
    // With points 350° (El 10) and 10° (El 20), az 0 gives span -340+360 = 20 and along -350+360 =
    // 10, so the result is 10 + 10 × 0.5 = 15.
    if (span <= 0) span += 360;
    if (along < 0) along += 360;
    return lo.El + (hi.El - lo.El) * (along / span);
}

std::string ParseHorizonMask(const std::string& text, const std::string& name, THorizonMask& mask) {
    // A NUL byte anywhere marks the file as binary.
    if (text.find('\0') != std::string::npos) return "The horizon mask " + name + " is not a text file";
    std::vector<THorizonMask::Point> points;
    std::size_t pos = 0;
    int lineNo = 0;
    auto bad = [&](const std::string& why) {
        return "The horizon mask " + name + " cannot be used: line " + std::to_string(lineNo) + ": " + why;
    };
    while (pos < text.size()) {
        // A last line with no newline is still read. pos then passes the size, which ends the
        // loop.
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // The comment is cut before the CR is stripped, because "10 5 # x\r" loses its CR with the
        // comment. A CR left on "5\r" would fail the number parse, since Words splits only on
        // spaces and tabs.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> words = Words(line);
        // Blank and comment-only lines are skipped but still counted, so the line numbers in
        // messages match the file.
        if (words.empty()) continue;
        if (words.size() != 2)
            return bad("want two numbers, azimuth and elevation in degrees, not " + std::to_string(words.size()) +
                       (words.size() == 1 ? " word" : " words"));
        THorizonMask::Point p;
        if (!ParseDegrees(words[0], p.Az)) return bad("the azimuth '" + words[0] + "' is not a number");
        if (!ParseDegrees(words[1], p.El)) return bad("the elevation '" + words[1] + "' is not a number");
        if (!MaskAzimuthRange.Holds(p.Az)) return bad("the azimuth " + words[0] + " is not within 0 to 360 degrees");
        if (!MaskElevationRange.Holds(p.El))
            return bad("the elevation " + words[1] + " is not within -90 to 90 degrees");
        // 360 is folded before the duplicate search, so "0 5" and "360 5" count as one point.
        if (p.Az == 360) p.Az = 0;
        // A second point at the same azimuth would make a step the straight
        // lines cannot draw; the same point again (0 and 360 alike) is harmless.
        const auto same = std::find_if(points.begin(), points.end(), [&](const auto& q) { return q.Az == p.Az; });
        if (same != points.end()) {
            if (same->El != p.El)
                return bad("azimuth " + words[0] + " was given before with another elevation (" + Degrees(same->El) +
                           ")");
            continue;
        }
        // Repeated points were skipped above, so only distinct azimuths count toward the cap.
        if (points.size() >= MaxMaskPoints)
            return bad("more than " + std::to_string(MaxMaskPoints) + " points");
        points.push_back(p);
    }
    if (points.empty()) return "The horizon mask " + name + " holds no points (want lines of azimuth and elevation)";
    // The mask is assigned only here. Every error return leaves the caller's mask as it was.
    mask = THorizonMask(std::move(points));
    return {};
}

std::string ReadHorizonMask(const std::string& path, THorizonMask& mask) {
    std::error_code ec;
    // A failing status query is reported as "not found".
    if (!std::filesystem::exists(path, ec)) return "The horizon mask " + path + " was not found";
    if (!std::filesystem::is_regular_file(path, ec)) return "The horizon mask " + path + " is not a file";
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxMaskFileBytes) return "The horizon mask " + path + " is too large for a mask";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "The horizon mask " + path + " cannot be read";
    // Binary mode keeps CRs in the text for the parser to strip.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() flags a real read failure. Reaching the end of the file sets only eof and fail, which
    // are expected.
    if (in.bad()) return "The horizon mask " + path + " cannot be read";
    return ParseHorizonMask(text, path, mask);
}

SkyVisibility VisibilityAt(const THorizonMask& mask, ext azDeg, ext elDeg) {
    // Written as !(el >= 0) so a NaN elevation counts as below the horizon. Exactly 0 does not.
    if (!(elDeg >= 0)) return SkyVisibility::BelowHorizon;
    // The object must stand strictly above the mask; an elevation equal to the mask counts as
    // behind it.
    if (!mask.Empty() && !(elDeg > mask.At(azDeg))) return SkyVisibility::BehindMask;
    return SkyVisibility::Clear;
}

THomeHorizon HomeHorizon;
bool PrePositionAtRise = false;

std::string LoadHomeHorizon() {
    // The mask is cleared first, so an empty path or a failed read leaves no mask from before,
    // while the path stays set.
    HomeHorizon.Mask = THorizonMask();
    if (HomeHorizon.Path.empty()) return {};
    return ReadHorizonMask(HomeHorizon.Path, HomeHorizon.Mask);
}

}  // namespace korvo
