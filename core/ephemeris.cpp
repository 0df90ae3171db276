#include "core/ephemeris.h"

#include <cmath>

#include "core/exttrig.h"
#include "core/precise.h"

namespace korvo {

namespace {
inline ext Sq(ext x) { return x * x; }
// The precise ephemeris takes over the moon and sun steps; it answers false
// for a body it did not compute, which then keeps the formulas below.
inline bool Precise() { return Ephemeris == EphemerisMode::Precise; }
}  // namespace

void SunPosition() {
    if (Precise()) return precise::SunStep();
    TBodyPosition& b = BodyPosition;
    const ext d = ClockState.DayNumber + ClockState.UtHours / 24.0L;
    b.DaysSinceEpoch = d;
    const ext m = TwoPi * FracFloor(d / 365.2442L - 0.010452395L);
    b.SunMeanAnomaly = m;
    constexpr ext e = 0.016718L;
    ext ea = m;
    for (;;) {
        const ext r = ea - e * SinExt(ea) - m;
        if (std::fabs(r) < 1e-7L) break;
        ea = ea - r / (1 - e * CosExt(ea));
    }
    const ext v = 2 * std::atan(std::sqrt(1.0340044870138983526L) * TanOf(ea / 2));
    b.EclLongitude = v + 4.932237686L;
    b.EclLatitude = 0;
    b.LastEclLongitude = b.EclLongitude;
    b.LastEclLatitude = 0;
}

void MoonPosition() {
    if (Precise()) return precise::MoonStep();
    TBodyPosition& b = BodyPosition;
    const ext d = ClockState.DayNumber + ClockState.UtHours / 24.0L;
    b.DaysSinceEpoch = d;
    const ext l = WrapTwoPi(0.229971506L * d + 1.134193L);
    const ext mm = WrapTwoPi(0.228027135L * d + 1.319238L);
    const ext ms = WrapTwoPi(0.01720196977L * d + 6.217512L);
    const ext a = 2 * WrapTwoPi(0.212768711L * d + 2.550677L);
    const ext f = WrapTwoPi(0.230895723L * d + 4.7652214L);

    ext lambda = l;
    lambda += 0.01148L * SinExt(a);
    lambda += 0.10976L * SinExt(mm);
    lambda -= 0.022235L * SinExt(mm - a);
    lambda -= 0.003246L * SinExt(ms);
    lambda += 0.003735L * SinExt(2 * mm);
    lambda -= 0.0019897L * SinExt(2 * f);
    lambda -= 0.0010297L * SinExt(2 * mm - a);
    lambda -= 0.0009948L * SinExt(ms + mm - a);

    const ext u = f + 0.011507L * SinExt(a) + 0.10873924L * SinExt(mm) - 0.0222006L * SinExt(mm - a);
    const ext beta = 0.0897797L * SinExt(u) - 0.002548L * SinExt(f - a);

    b.MoonMeanAnomaly = mm;
    b.EclLongitude = lambda;
    b.EclLatitude = beta;
    b.LastEclLongitude = lambda;
    b.LastEclLatitude = beta;
}

void EclipticToEquatorial() {
    if (Precise() && precise::EquatorialStep()) return;
    TBodyPosition& b = BodyPosition;
    const ext lambda = b.LastEclLongitude, beta = b.LastEclLatitude;
    const ext s = SinExt(beta) * CosObliquity + CosExt(beta) * SinObliquity * SinExt(lambda);
    b.Declination = Atan2Safe(s, std::sqrt(std::fmax(0.0L, 1 - s * s)));
    ext alpha = Atan2Safe(SinExt(lambda) * CosObliquity - std::tan(beta) * SinObliquity, CosExt(lambda));
    if (alpha <= 0) alpha += TwoPi;
    b.RightAscension = alpha;
}

void HourAngleElevation() {
    TBodyPosition& b = BodyPosition;
    b.GreenwichHourAngle = TwoPi * FracFloor(ClockState.GstHours / 24.0L - b.RightAscension / TwoPi);
    b.LocalHourAngle = b.GreenwichHourAngle + StationLongitude;
    const ext phi = StationLatitude;
    const ext s = CosExt(b.LocalHourAngle) * CosExt(b.Declination) * CosExt(phi) +
                  SinExt(b.Declination) * SinExt(phi);
    b.Elevation = Atan2Safe(s, std::sqrt(std::fmax(0.0L, 1 - s * s)));
}

void AzimuthOf() {
    if (Precise() && precise::AzimuthStep()) return;
    TBodyPosition& b = BodyPosition;
    const ext phi = StationLatitude;
    ext az = Atan2Safe(-SinExt(b.LocalHourAngle) * CosExt(b.Declination) * CosExt(phi),
                       SinExt(b.Declination) - SinExt(phi) * SinExt(b.Elevation));
    if (az <= 0) az += TwoPi;
    b.Azimuth = az;
}

void ParallacticAngle() {
    if (Precise() && precise::ParallacticStep()) return;
    TBodyPosition& b = BodyPosition;
    const ext phi = StationLatitude;
    b.ParallacticAngle = Atan2Safe(SinExt(b.LocalHourAngle) * CosExt(b.Declination) * CosExt(phi),
                                   SinExt(phi) - SinExt(b.Declination) * SinExt(b.Elevation));
}

void MoonDistance() {
    if (Precise() && precise::DistanceStep()) return;
    TBodyPosition& b = BodyPosition;
    const ext c = b.MoonMeanAnomaly + 0.10976L * SinExt(b.MoonMeanAnomaly);
    b.MoonDistanceRatio = 0.996986L / (1 + 0.0549L * CosExt(c));
    b.TopoElevation = b.Elevation - 0.0166L * CosExt(b.Elevation) / b.MoonDistanceRatio;
}

void MoonDoppler() {
    if (Precise() && precise::DopplerStep()) return;
    TBodyPosition& b = BodyPosition;
    const ext mm = b.MoonMeanAnomaly;
    const ext c = mm + 0.10976L * SinExt(mm);
    const ext rho = b.MoonDistanceRatio;
    constexpr ext R = 6378.0L, Dm = 384401.0L;
    const ext v1 = 4449.0L * 0.01255L * Sq(rho) * SinExt(c) * (1 + 0.10976L * CosExt(mm));
    const ext v2 = 0.0753125L * CosExt(b.Declination) * CosExt(StationLatitude) * SinExt(b.LocalHourAngle) * R *
                   Dm / std::sqrt(Dm * Dm - 2 * R * Dm * SinExt(b.Elevation));
    b.RangeRate = v1 + v2;
}

}  // namespace korvo
