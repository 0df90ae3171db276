#include "core/ephemeris.h"

#include <cmath>

#include "core/extatan.h"
#include "core/exttrig.h"
#include "core/precise.h"

namespace korvo {

namespace {
inline ext Sq(ext x) { return x * x; }
// The precise ephemeris takes over the moon and sun steps; it answers false
// for a body it did not compute, which then keeps the formulas below.
inline bool Precise() { return Ephemeris == EphemerisMode::Precise; }

// Sine and cosine of one argument with one reduction; the same bits as
// SinExt(x) and CosExt(x).
inline void SinCosExt(ext x, ext& sn, ext& cs) {
    using namespace exttrig_detail;
    if (!(std::fabs(x) < 1e8L)) {
        sn = std::sin(x);
        cs = std::cos(x);
        return;
    }
    long q;
    const ext r = Reduce(x, q);
    const ext sp = SinPoly(r), cp = CosPoly(r);
    switch (q & 3) {
        case 0: sn = sp; cs = cp; break;
        case 1: sn = cp; cs = -sp; break;
        case 2: sn = -sp; cs = -cp; break;
        default: sn = -cp; cs = sp; break;
    }
}

// The routines below take the sine and cosine of the same few angles again and
// again (declination, station latitude, hour angle, elevation, the moon's
// anomaly), and a plan or the spatial table calls them for the same values
// many times in a row. Each angle keeps its last argument and results; an
// argument that is exactly the same (sign of zero included) reuses them, so
// the figures stay bit for bit what SinExt and CosExt give.
struct SinCosCache {
    ext Arg = 0, Sin = 0, Cos = 1;
    bool Valid = false;
    void Of(ext x) {
        if (Valid && x == Arg && std::signbit(x) == std::signbit(Arg)) return;
        Arg = x;
        SinCosExt(x, Sin, Cos);
        Valid = x == x;  // a NaN never matches
    }
};

// The station latitude alternates between home and DX within one step.
struct LatitudeCache {
    SinCosCache Slot[2];
    int Next = 0;
    const SinCosCache& Of(ext x) {
        for (const SinCosCache& c : Slot)
            if (c.Valid && x == c.Arg && std::signbit(x) == std::signbit(c.Arg)) return c;
        SinCosCache& c = Slot[Next];
        Next ^= 1;
        c.Of(x);
        return c;
    }
};

SinCosCache DeclinationTrig, HourAngleTrig, ElevationTrig, AnomalyTrig, AnomalyCTrig;
LatitudeCache LatitudeTrig;

const SinCosCache& Declination(const TBodyPosition& b) {
    DeclinationTrig.Of(b.Declination);
    return DeclinationTrig;
}
const SinCosCache& HourAngle(const TBodyPosition& b) {
    HourAngleTrig.Of(b.LocalHourAngle);
    return HourAngleTrig;
}
const SinCosCache& ElevationOf(const TBodyPosition& b) {
    ElevationTrig.Of(b.Elevation);
    return ElevationTrig;
}
const SinCosCache& Latitude() { return LatitudeTrig.Of(StationLatitude); }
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
        ext sinEa, cosEa;
        SinCosExt(ea, sinEa, cosEa);
        const ext r = ea - e * sinEa - m;
        if (std::fabs(r) < 1e-7L) break;
        ea = ea - r / (1 - e * cosEa);
    }
    const ext v = 2 * Atan2Ext(std::sqrt(1.0340044870138983526L) * TanOf(ea / 2), 1);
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

    // Each sine once: the latitude terms below use three of them again.
    const ext sinA = SinExt(a), sinMm = SinExt(mm), sinMmA = SinExt(mm - a);
    ext lambda = l;
    lambda += 0.01148L * sinA;
    lambda += 0.10976L * sinMm;
    lambda -= 0.022235L * sinMmA;
    lambda -= 0.003246L * SinExt(ms);
    lambda += 0.003735L * SinExt(2 * mm);
    lambda -= 0.0019897L * SinExt(2 * f);
    lambda -= 0.0010297L * SinExt(2 * mm - a);
    lambda -= 0.0009948L * SinExt(ms + mm - a);

    const ext u = f + 0.011507L * sinA + 0.10873924L * sinMm - 0.0222006L * sinMmA;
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
    ext sinLambda, cosLambda, sinBeta, cosBeta;
    SinCosExt(lambda, sinLambda, cosLambda);
    SinCosExt(beta, sinBeta, cosBeta);
    const ext s = sinBeta * CosObliquity + cosBeta * SinObliquity * sinLambda;
    b.Declination = Atan2Ext(s, std::sqrt(std::fmax(0.0L, 1 - s * s)));
    ext alpha = Atan2Ext(sinLambda * CosObliquity - std::tan(beta) * SinObliquity, cosLambda);
    if (alpha <= 0) alpha += TwoPi;
    b.RightAscension = alpha;
}

void HourAngleElevation() {
    TBodyPosition& b = BodyPosition;
    b.GreenwichHourAngle = TwoPi * FracFloor(ClockState.GstHours / 24.0L - b.RightAscension / TwoPi);
    b.LocalHourAngle = b.GreenwichHourAngle + StationLongitude;
    const SinCosCache &h = HourAngle(b), &d = Declination(b), &phi = Latitude();
    const ext s = h.Cos * d.Cos * phi.Cos + d.Sin * phi.Sin;
    b.Elevation = Atan2Ext(s, std::sqrt(std::fmax(0.0L, 1 - s * s)));
}

void AzimuthOf() {
    if (Precise() && precise::AzimuthStep()) return;
    TBodyPosition& b = BodyPosition;
    const SinCosCache &h = HourAngle(b), &d = Declination(b), &phi = Latitude(), &el = ElevationOf(b);
    ext az = Atan2Ext(-h.Sin * d.Cos * phi.Cos, d.Sin - phi.Sin * el.Sin);
    if (az <= 0) az += TwoPi;
    b.Azimuth = az;
}

void ParallacticAngle() {
    if (Precise() && precise::ParallacticStep()) return;
    TBodyPosition& b = BodyPosition;
    const SinCosCache &h = HourAngle(b), &d = Declination(b), &phi = Latitude(), &el = ElevationOf(b);
    b.ParallacticAngle = Atan2Ext(h.Sin * d.Cos * phi.Cos, phi.Sin - d.Sin * el.Sin);
}

void MoonDistance() {
    if (Precise() && precise::DistanceStep()) return;
    TBodyPosition& b = BodyPosition;
    AnomalyTrig.Of(b.MoonMeanAnomaly);
    AnomalyCTrig.Of(b.MoonMeanAnomaly + 0.10976L * AnomalyTrig.Sin);
    b.MoonDistanceRatio = 0.996986L / (1 + 0.0549L * AnomalyCTrig.Cos);
    b.TopoElevation = b.Elevation - 0.0166L * ElevationOf(b).Cos / b.MoonDistanceRatio;
}

void MoonDoppler() {
    if (Precise() && precise::DopplerStep()) return;
    TBodyPosition& b = BodyPosition;
    const ext mm = b.MoonMeanAnomaly;
    AnomalyTrig.Of(mm);
    AnomalyCTrig.Of(mm + 0.10976L * AnomalyTrig.Sin);
    const ext rho = b.MoonDistanceRatio;
    constexpr ext R = 6378.0L, Dm = 384401.0L;
    const ext v1 = 4449.0L * 0.01255L * Sq(rho) * AnomalyCTrig.Sin * (1 + 0.10976L * AnomalyTrig.Cos);
    const ext v2 = 0.0753125L * Declination(b).Cos * Latitude().Cos * HourAngle(b).Sin * R * Dm /
                   std::sqrt(Dm * Dm - 2 * R * Dm * ElevationOf(b).Sin);
    b.RangeRate = v1 + v2;
}

}  // namespace korvo
