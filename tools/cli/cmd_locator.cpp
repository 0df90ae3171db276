// korvo-cli locator and distance: the distance calculator's grid squares,
// distance and bearings.
#include <cmath>
#include <cstdio>

#include "core/gridcell.h"
#include "core/locator.h"
#include "core/trackerranges.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

// Reads the next argument as a number and refuses any value outside LatitudeRange. The caller's
// `what` names the argument in the usage error, so the message points at the argument the user
// typed.
long double Latitude(Args& a, const char* what) {
    const long double v = a.NextNumber(what);
    if (!LatitudeRange.Holds(v)) throw UsageError(std::string(what) + " must be -90..90");
    return v;
}

// Reads the next argument as a longitude in the same way, checking it against LongitudeRange.
long double Longitude(Args& a, const char* what) {
    const long double v = a.NextNumber(what);
    if (!LongitudeRange.Holds(v)) throw UsageError(std::string(what) + " must be -180..180");
    return v;
}

int RunLocator(Args& a) {
    const std::string first = a.Next("latitude or grid square");
    // The first character decides the form. A digit, sign or dot means coordinates, so "-33.5" or
    // ".5" take the numeric path, while "QF22le" is looked up as a grid square. An empty argument
    // also goes to PositionFromLocator, which then decides whether it is valid.
    const bool numeric = !first.empty() && (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-' ||
                                            first[0] == '+' || first[0] == '.');
    if (!numeric) {
        a.ExpectEnd();
        const std::optional<TGridPosition> p = PositionFromLocator(first);
        if (!p) throw UsageError("bad grid square '" + first + "' (want 2, 4 or 6 characters like QF, QF22 or QF22le)");
        std::printf("%s %s %s (%d %d %d %s, %d %d %d %s)\n", p->GridSquare.c_str(), FixedText(p->LatDeg, 6).c_str(),
                    FixedText(p->LonDeg, 6).c_str(), p->LatD, p->LatM, p->LatS, p->LatLetter.c_str(), p->LonD,
                    p->LonM, p->LonS, p->LonLetter.c_str());
        return 0;
    }
    // The latitude has already been taken from `a` as text. Wrapping it in a one-element Args
    // reuses Latitude's parsing and range check, while the longitude is still read from `a`.
    Args again({first});
    const long double lat = Latitude(again, "latitude");
    const long double lon = Longitude(a, "longitude");
    a.ExpectEnd();
    std::printf("%s\n", GridSquareFromDegrees(lat, lon).c_str());
    return 0;
}

int RunDistance(Args& a) {
    bool miles = false;
    std::vector<long double> values;
    while (!a.Empty()) {
        if (a.Take("--miles")) {
            miles = true;
        } else if (values.size() < 4) {
            // Positions 0 and 2 are latitudes and positions 1 and 3 are longitudes. The pairing
            // counts only numbers, so "--miles" may appear anywhere without shifting it.
            const bool lat = values.size() % 2 == 0;
            values.push_back(lat ? Latitude(a, "latitude") : Longitude(a, "longitude"));
        } else {
            throw UsageError("unexpected argument '" + a.Peek() + "'");
        }
    }
    if (values.size() < 4) throw UsageError("want LAT1 LON1 LAT2 LON2");
    // EllipsoidPath takes radians, so each degree value is scaled first; for example, 90 *
    // RadPerDeg is about 1.5708.
    const TPathResult p = EllipsoidPath(values[0] * RadPerDeg, values[1] * RadPerDeg, values[2] * RadPerDeg,
                                        values[3] * RadPerDeg);
    std::printf("%s: %s\n", DistanceLabel(miles), DistanceValueText(p, miles).c_str());
    // The two bearing lines differ only in the flag. The same flag goes to both the label and the
    // value, so each label stays paired with its own figure.
    std::printf("%s: %s\n", BearingLabel(true), BearingValueText(p, true).c_str());
    std::printf("%s: %s\n", BearingLabel(false), BearingValueText(p, false).c_str());
    return 0;
}

const Register locator({"locator",
                        "locator LAT LON | locator GRID   (signed degrees, north and east positive; GRID QF, QF22 "
                        "or QF22le gives the centre of that field, square or sub-square)",
                        RunLocator});
const Register distance({"distance", "distance LAT1 LON1 LAT2 LON2 [--miles]", RunDistance});

}  // namespace
}  // namespace korvo::cli
