#include "core/planets.h"

#include <cmath>

#include "core/ephemeris.h"

namespace korvo {

TJulianState JulianState;
TPlanetElements PlanetElements;
TPlanetPosition PlanetPos;

const TPlanetElements PlanetTable[8] = {
    {100, "Mercury", 0.240852L, 60.750646L, 77.299833L, 0.205633L, 0.387099L, 7.00454L, 48.21274L, false},
    {101, "Venus", 0.615211L, 88.455855L, 131.430236L, 0.006778L, 0.7233316L, 3.394535L, 76.58982L, false},
    {102, "Mars", 1.880932L, 240.739474L, 335.874939L, 0.093396L, 1.523688L, 1.849736L, 49.480308L, true},
    {103, "Jupiter", 11.863075L, 90.638185L, 14.170747L, 0.048482L, 5.202561L, 1.303613L, 100.353142L, true},
    {104, "Saturn", 29.471362L, 287.690033L, 92.861407L, 0.055581L, 9.554747L, 2.48898L, 113.576139L, true},
    {105, "Uranus", 84.039492L, 271.063148L, 172.884833L, 0.046321L, 19.21814L, 0.773059L, 73.926961L, true},
    {106, "Neptune", 164.79246L, 282.349556L, 48.009758L, 0.009003L, 30.10957L, 1.770646L, 131.670559L, true},
    {107, "Pluto", 246.77027L, 221.4127L, 224.133L, 0.24624L, 39.3414L, 17.142L, 110.144L, true},
};

const TPlanetElements EarthElements = {0, "Earth", 1.00004L, 99.403308L, 102.768413L, 0.016713L, 1.0L, 0, 0, false};

namespace {

constexpr ext DegPerDayPerYear = 0.98564735638660102115L;  // 360 / 365.242191
constexpr ext TwoOverPiDeg = 114.59155902616464175L;       // 360 / pi
constexpr ext FourPi = 12.566370614359172954L;
constexpr ext KmPerAu = 1.498e8L;
constexpr ext LightHoursPerAu = 0.1386L;
constexpr ext JdOfEpoch1990 = 2447891.5L;  // 1990 January 0.0
constexpr ext JdOfJ2000 = 2451545.0L;

ext SinDeg(ext x) { return std::sin(x * RadPerDeg); }
ext CosDeg(ext x) { return std::cos(x * RadPerDeg); }
ext TanDeg(ext x) { return std::tan(x * RadPerDeg); }
ext AtanDeg(ext x) { return std::atan(x) * DegPerRad; }
// arcsin as atan(x / sqrt(1 - x^2)); |x| = 1 gives +-90 through an infinite quotient.
ext AsinDeg(ext x) { return AtanDeg(x / std::sqrt(1 - x * x)); }

// Into [0, period): one step of fmod instead of repeated additions, so that a
// far-off date costs no more than a near one.
ext Reduce(ext x, ext period) {
    ext r = std::fmod(x, period);
    if (r < 0) r += period;
    return r;
}

// A longitude that can be below zero by less than one turn and above 360 by
// more than one.
ext LongitudeIntoTurn(ext x) {
    if (x < 0) x += 360;
    while (x > 360) x -= 360;
    return x;
}

}  // namespace

void JulianDateAndObliquity() {
    ext y = ClockState.Year;
    ext m = ClockState.Month;
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    const ext a = std::trunc(y / 100);
    const ext b = 2 - a + std::trunc(a / 4);
    const ext jd0 = std::trunc(365.25L * y) + std::trunc(30.6001L * (m + 1)) + ClockState.Day +
                    1720994.5L + b;
    const ext jd = jd0 + ClockState.Hour / 24.0L + ClockState.Minute / 1440.0L +
                   ClockState.Second / 86400.0L;
    JulianState.JD = jd;
    JulianState.T = (jd - JdOfJ2000) / 36525;
    // The sidereal time at 0 h takes the centuries of 0 h; the time of day is
    // added once, through the sidereal rate. Taking T of the instant here
    // would count the day's sidereal gain twice (up to 4 minutes late).
    const ext t0 = (jd0 - JdOfJ2000) / 36525;
    const ext gst0 = Reduce(6.697374558L + 2400.051336L * t0 + 2.5862e-5L * t0 * t0, 24);
    JulianState.GstHours = Reduce(gst0 + ClockState.UtHours * 1.002737909L, 24);
    JulianState.d = jd - JdOfEpoch1990;
    const ext t = JulianState.T;
    JulianState.ObliquityDeg = 23.439292L - (46.815L * t + 0.0006L * t * t - 0.00181L * t * t * t) / 3600;
}

bool LoadPlanetElements(int32_t code) {
    if (code < 100 || code > 107) return false;
    PlanetElements = PlanetTable[code - 100];
    return true;
}

ext GeocentricLatitudeDeg(ext projLongitude, ext projRadius, ext helioLatitude,
                          ext geoLongitude, ext earthLongitude, ext earthRadius) {
    const ext height = projRadius * TanDeg(helioLatitude);
    const ext below = earthRadius * SinDeg(projLongitude - earthLongitude);
    if (below != 0) return AtanDeg(height * SinDeg(geoLongitude - projLongitude) / below);
    // Sun, earth and planet in one line: the quotient above is 0/0; its limit
    // is the height over the projected earth-planet distance.
    const ext c = CosDeg(projLongitude - earthLongitude);
    const ext across = std::sqrt(projRadius * projRadius + earthRadius * earthRadius -
                                 2 * projRadius * earthRadius * c);
    return AtanDeg(height / across);
}

void PlanetPosition() {
    const TPlanetElements& p = PlanetElements;
    const TPlanetElements& E = EarthElements;
    const ext d = JulianState.d;
    TPlanetPosition& o = PlanetPos;

    o.N = Reduce(d / p.Tp * DegPerDayPerYear, 360);
    o.M = Reduce(o.N + p.Epsilon - p.Varpi, 360);
    o.HelioLongitude = LongitudeIntoTurn(o.N + TwoOverPiDeg * p.e * SinDeg(o.M) + p.Epsilon);
    const ext v = o.HelioLongitude - p.Varpi;
    o.RadiusVector = p.a * (1 - p.e * p.e) / (1 + p.e * CosDeg(v));

    const ext ne = Reduce(d / E.Tp * DegPerDayPerYear, 360);
    const ext me = ne + E.Epsilon - E.Varpi;
    o.EarthLongitude = LongitudeIntoTurn(ne + TwoOverPiDeg * E.e * SinDeg(me) + E.Epsilon);
    o.EarthRadius = E.a * (1 - E.e * E.e) / (1 + E.e * CosDeg(o.EarthLongitude - E.Varpi));

    const ext fromNode = o.HelioLongitude - p.Omega;
    o.HelioLatitude = AsinDeg(SinDeg(fromNode) * SinDeg(p.i));

    const ext y = SinDeg(fromNode) * CosDeg(p.i);
    const ext x = CosDeg(fromNode);
    ext lp = std::atan(y / x);
    if (x < 0) lp += Pi;
    if (lp > TwoPi) lp -= TwoPi;
    if (lp < 0) lp += TwoPi;
    o.ProjLongitude = (lp + p.Omega * RadPerDeg) * DegPerRad;
    o.ProjRadius = o.RadiusVector * CosDeg(o.HelioLatitude);

    const ext L = o.EarthLongitude, R = o.EarthRadius;
    const ext lpd = o.ProjLongitude, rp = o.ProjRadius;
    ext lambda;
    if (p.Outer) {
        lambda = lpd + AtanDeg(R * SinDeg(lpd - L) / (rp - R * CosDeg(lpd - L)));
        lambda = LongitudeIntoTurn(lambda);
    } else {
        lambda = 180 + L + AtanDeg(rp * SinDeg(L - lpd) / (R - rp * CosDeg(L - lpd)));
        if (lambda < 0) lambda += 360;
        if (lambda > 360) lambda -= 360;
    }
    o.GeoLongitude = lambda;
    o.GeoLatitude = GeocentricLatitudeDeg(lpd, rp, o.HelioLatitude, lambda, L, R);

    const ext eps = JulianState.ObliquityDeg;
    const ext beta = o.GeoLatitude;
    o.DecDeg = AsinDeg(SinDeg(beta) * CosDeg(eps) + CosDeg(beta) * SinDeg(eps) * SinDeg(lambda));
    ext alpha = std::atan((SinDeg(lambda) * CosDeg(eps) - TanDeg(beta) * SinDeg(eps)) / CosDeg(lambda));
    if (CosDeg(lambda) < 0) alpha += Pi;
    if (alpha > TwoPi) alpha -= TwoPi;
    if (alpha < 0) alpha += TwoPi;
    o.RaRad = alpha;
    o.RaDeg = alpha * DegPerRad;
    o.RaHours = o.RaDeg / 15;
    o.DecRad = o.DecDeg * RadPerDeg;

    BodyPosition.RightAscension = o.RaDeg * RadPerDeg;
    BodyPosition.Declination = o.DecRad;
}

TLightSplit LightTimeSplit(ext hours) {
    TLightSplit s;
    const ext whole = std::trunc(hours);
    s.Hours = static_cast<int32_t>(whole);
    s.Minutes = static_cast<int32_t>(std::trunc((hours - whole) * 60));
    s.Seconds = ((hours - whole) - s.Minutes / 60.0L) * 3600;
    return s;
}

void PlanetFigures() {
    TPlanetPosition& o = PlanetPos;
    const ext R = o.EarthRadius, r = o.RadiusVector;
    o.DistanceAu = std::sqrt(R * R + r * r - 2 * R * r * CosDeg(o.HelioLongitude - o.EarthLongitude));
    o.LightTimeHours = LightHoursPerAu * o.DistanceAu;
    o.DistanceKm = o.DistanceAu * KmPerAu;
    const TLightSplit s = LightTimeSplit(o.LightTimeHours);
    o.LightHours = s.Hours;
    o.LightMinutes = s.Minutes;
    o.LightSeconds = s.Seconds;
    o.EchoDelay = (s.Hours * 3600.0L + s.Minutes * 60.0L + s.Seconds) * 2;
    // Path loss in km whatever unit is shown. Before a band is chosen the
    // frequency is 0 and the loss has no meaning: 0 instead of -infinity.
    const ext mhz = std::fabs(Frequency) / 1e6L;
    o.PathLoss = mhz > 0 ? 20 * std::log10(o.DistanceKm * FourPi * 1000 / (300 / mhz)) : 0;
    o.Phase = (1 + CosDeg(o.GeoLongitude - o.HelioLongitude)) / 2;
}

void ComputePlanetForHome() {
    ComputeClockFields();  // UtHours, D0, B, D and GST of the 1980-epoch method
    JulianDateAndObliquity();
    PlanetPosition();
    PlanetFigures();
    StationLatitude = HomeLatitude;
    StationLongitude = HomeLongitude;
    HourAngleElevation();
    AzimuthOf();
}

}  // namespace korvo
