// The home station's horizon mask: how high trees, buildings and hills stand
// at each azimuth. A plain text file, one "azimuth elevation" pair a line in
// degrees, "#" starting a comment; the mask runs straight between the points
// and closes round north (after the last point comes the first again).
//
// A planning mask says where the moon can be heard; it is not a mechanical
// limit and nothing that moves the antenna is held back by it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"
#include "core/trackerranges.h"

namespace korvo {

// What a mask file may hold.
inline constexpr TRange MaskAzimuthRange{0, 360};
inline constexpr TRange MaskElevationRange{-90, 90};
inline constexpr std::size_t MaxMaskPoints = 100000;
inline constexpr std::size_t MaxMaskFileBytes = 4 * 1024 * 1024;

class THorizonMask {
public:
    struct Point {
        ext Az = 0, El = 0;  // degrees; Az in 0..360 (360 is kept as 0)
    };
    THorizonMask() = default;
    // Points in any order; they are sorted by azimuth.
    explicit THorizonMask(std::vector<Point> points);

    bool Empty() const { return points_.empty(); }
    const std::vector<Point>& Points() const { return points_; }
    // The mask's elevation at an azimuth (any number of turns), degrees:
    // straight between neighbouring points, across north between the last
    // and the first. 0 for an empty mask (the plain horizon).
    ext At(ext azDeg) const;

private:
    std::vector<Point> points_;
};

// Reads a mask file. On success `mask` holds it and the text is empty; else
// the text names the file and, for a bad line, its number, and `mask` is
// left as it was.
std::string ReadHorizonMask(const std::string& path, THorizonMask& mask);
// The same for text already in memory; `name` is used in the messages.
std::string ParseHorizonMask(const std::string& text, const std::string& name, THorizonMask& mask);

// Where an object stands for the home station: clear of the mask, above the
// horizon but behind the mask, or below the horizon.
enum class SkyVisibility { Clear, BehindMask, BelowHorizon };
SkyVisibility VisibilityAt(const THorizonMask& mask, ext azDeg, ext elDeg);

// The mask the program uses: the file chosen in the home station set-up
// (kept in KORVOSettings.ini as HorizonMask=PATH; empty: none) and what was
// read from it. A file that cannot be read leaves the mask empty and the path
// chosen, so that the operator can mend the file.
struct THomeHorizon {
    std::string Path;
    THorizonMask Mask;
};
extern THomeHorizon HomeHorizon;

// Pre-position at the rise (KORVOSettings.ini PrePosition=On; off by
// default): with auto tracking on and the object behind the mask or below
// the horizon, the antenna waits where the object will clear the mask.
extern bool PrePositionAtRise;

// Reads HomeHorizon.Path into HomeHorizon.Mask; the text says why not (an
// empty path clears the mask and is no error).
std::string LoadHomeHorizon();

}  // namespace korvo
