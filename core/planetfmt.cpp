/*
 * Turns planet figures into display texts. FormatFixed's printf-style fixed-point output is the
 * base for the decimal forms, FormatThousands adds comma groups, and HmsStrings gives the
 * sexagesimal forms. The remaining functions prefix these with the labels of the planet window's
 * lines.
 */
#include "core/planetfmt.h"

#include <cmath>
#include <cstdio>

#include "core/timebase.h"

namespace korvo {

std::string FormatFixed(ext value, int width, int decimals) {
    char buf[128];
    // width pads on the left with spaces: (-1.5, 6, 2) gives " -1.50".
    std::snprintf(buf, sizeof buf, "%*.*Lf", width, decimals, value);
    return buf;
}

std::string FormatThousands(ext value, int decimals) {
    std::string plain = FormatFixed(std::fabs(value), 0, decimals);
    // The minus is kept only if a nonzero digit survives rounding, so -0.0004 with 3 decimals
    // gives "0.000".
    const bool negative = value < 0 && plain.find_first_not_of("0.") != std::string::npos;
    const std::size_t point = plain.find('.');
    const std::size_t intLen = point == std::string::npos ? plain.size() : point;
    std::string out;
    for (std::size_t k = 0; k < intLen; ++k) {
        // A comma goes before each group of three counted back from the point: 1234567.5 gives
        // "1,234,567.5".
        if (k > 0 && (intLen - k) % 3 == 0) out += ',';
        out += plain[k];
    }
    out += plain.substr(intLen);
    return negative ? "-" + out : out;
}

std::string SexagesimalText(ext value) {
    // The absolute value is split, so RA never shows a sign, and the signed forms add their own.
    const THms t = HmsStrings(std::fabs(value));
    return t.Hour + ":" + t.Minute + ":" + t.Second + " ";
}

std::string SignedSexagesimalText(ext value) {
    return (value < 0 ? "-" : "") + SexagesimalText(value);
}

std::string PlanetRaText(ext raHours, bool sexagesimal) {
    return sexagesimal ? SexagesimalText(raHours) : FormatFixed(raHours, 4, 2);
}

std::string PlanetGhaText(ext ghaDeg, bool sexagesimal) {
    return sexagesimal ? SignedSexagesimalText(ghaDeg) : FormatFixed(ghaDeg, 5, 2) + "\u00B0";
}

std::string PlanetDecText(ext decDeg, bool sexagesimal) {
    return sexagesimal ? SignedSexagesimalText(decDeg) : FormatFixed(decDeg, 4, 2);
}

std::string DistanceValueText(const TPlanetPosition& p, bool inKm) {
    return inKm ? FormatThousands(p.DistanceKm, 0) : FormatThousands(p.DistanceAu, 6);
}

std::string PathLossValueText(ext pathLossDb) { return FormatFixed(pathLossDb, 0, 1) + " dB"; }

std::string PhaseText(ext phase) { return FormatFixed(phase, 0, 2); }

std::string EchoDelayText(ext seconds) {
    return "Echo Delay .. " + FormatFixed(seconds, 0, 1) + " seconds";
}

std::string LightDelayText(const TPlanetPosition& p) {
    // Hours and minutes are printed as whole numbers, seconds to two decimals.
    return "Light Delay .. " + std::to_string(p.LightHours) + " Hrs " + std::to_string(p.LightMinutes) +
           " Min " + FormatFixed(p.LightSeconds, 0, 2) + " Sec ";
}

std::string DistanceText(const TPlanetPosition& p, bool inKm) {
    // Kilometres are shown whole with commas, astronomical units to six decimals.
    return "Distance  .. " + DistanceValueText(p, inKm) + (inKm ? " kMs" : " AU");
}

std::string PathLossText(ext pathLossDb) { return "Path Loss .. " + PathLossValueText(pathLossDb); }

}  // namespace korvo
