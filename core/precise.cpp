#include "core/precise.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "core/extatan.h"
#include "core/exttrig.h"

namespace korvo::precise {

namespace {

constexpr double MetresPerAu = ERFA_DAU;
constexpr double SpeedOfLight = ERFA_CMPS;
constexpr double JdOfDayNumberZero = 2444238.5;  // 1980 January 0.0

// Everything that depends on the instant alone. The main tick computes it
// once for the sidereal time and reuses it for the moon or sun step.
struct TInstant {
    bool valid = false;
    ext dayNumber = 0, utHours = 0;
    int32_t millisecond = 0;
    double utc1 = 0, utc2 = 0, tt1 = 0, tt2 = 0;
    double rbpn[3][3] = {};  // GCRS to true equator and equinox of date
    double gast = 0;         // radians
    double obliquity = 0;    // true obliquity of date
    bool fromTable = false;  // gast and obliquity from the installed table; rbpn unset
};

// The geocentric moon of one instant, in the true equator and equinox of date.
struct TMoonState {
    bool valid = false;
    unsigned serial = 0;
    double p[3] = {}, v[3] = {};  // m, m/s
    double gast = 0;
    ext ra = 0, dec = 0;  // as written into BodyPosition
};

struct TEclipticRecord {
    bool valid = false;
    ext lambda = 0, beta = 0, ra = 0, dec = 0;
};

// The moon seen from a point of the WGS84 ellipsoid at height 0.
struct TMoonTopocentric {
    ext Azimuth = 0;      // radians from north through east, (0, 2pi]
    ext Elevation = 0;    // above the geodetic horizon, no refraction
    ext HourAngle = 0;    // topocentric apparent, of date
    ext Declination = 0;
    ext RangeRate = 0;    // m/s, positive receding
};

struct TTopoEntry {
    bool valid = false;
    unsigned serial = 0;
    ext lat = 0, lon = 0;
    TMoonTopocentric topo;
};

TInstant instant;
TMoonState moon;
const TGeocentricTable* table = nullptr;
// The moon's and the sun's last pairs, so that a window that restores a
// body's ecliptic pair after the other body ran still gets the precise place.
TEclipticRecord moonEcliptic, sunEcliptic;
// The home and DX passes of one tick ask for the same two stations twice.
TTopoEntry topoCache[4];
unsigned topoNext = 0;
unsigned moonSerial = 0;

void SetTimes(TInstant& t, ext dayNumber, ext utHours, int32_t millisecond) {
    t.dayNumber = dayNumber;
    t.utHours = utHours;
    t.millisecond = millisecond;
    t.utc1 = JdOfDayNumberZero + static_cast<double>(dayNumber);
    t.utc2 = static_cast<double>(utHours / 24.0L + millisecond / 86400000.0L);
}

// Time scales, precession-nutation and sidereal time of the instant in t.
void ComputeFrame(TInstant& t) {
    int iy, im, id;
    double fd, dat = 0;
    if (eraJd2cal(t.utc1, t.utc2, &iy, &im, &id, &fd) == 0) eraDat(iy, im, id, fd, &dat);
    t.tt1 = t.utc1;
    t.tt2 = t.utc2 + (dat + 32.184) / ERFA_DAYSEC;

    // IAU 2000B nutation (1 mas) adjusted to the IAU 2006 precession as
    // eraNut06a adjusts 2000A; the full 2000A series costs far more than a
    // 10 ms tick can spare for a milliarcsecond.
    double dpsi, deps;
    eraNut00b(t.tt1, t.tt2, &dpsi, &deps);
    const double c = ((t.tt1 - ERFA_DJ00) + t.tt2) / ERFA_DJC;
    const double fj2 = -2.7774e-6 * c;
    dpsi += dpsi * (0.4697e-6 + fj2);
    deps += deps * fj2;
    double epsa, rb[3][3], rp[3][3], rbp[3][3], rn[3][3];
    eraPn06(t.tt1, t.tt2, dpsi, deps, &epsa, rb, rp, rbp, rn, t.rbpn);
    t.obliquity = epsa + deps;
    t.gast = eraGst06(t.utc1, t.utc2, t.tt1, t.tt2, t.rbpn);  // UT1 = UTC
    t.fromTable = false;
}

const TInstant& InstantFor(ext dayNumber, ext utHours, int32_t millisecond) {
    TInstant& t = instant;
    if (t.valid && t.fromTable == (table != nullptr) && t.dayNumber == dayNumber && t.utHours == utHours &&
        t.millisecond == millisecond)
        return t;
    t.valid = true;
    SetTimes(t, dayNumber, utHours, millisecond);
    if (table) {
        TGeocentric g;
        table->Fill(dayNumber, utHours, millisecond, FramePart, g);
        t.gast = g.Gast;
        t.obliquity = g.Obliquity;
        t.fromTable = true;
    } else {
        ComputeFrame(t);
    }
    return t;
}

const TInstant& CurrentInstant() {
    return InstantFor(ClockState.DayNumber, ClockState.UtHours, ClockState.Millisecond);
}

// r * p (ERFA's own takes no const operands).
void Rxp(const double r[3][3], const double p[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2];
}

// The library's atan2, hypot, sin and cos in extended precision cost several
// times the double ones; these give the same figures to far below a
// milliarcsecond (the inputs are doubles from ERFA).
ext Hypot(ext x, ext y) { return std::sqrt(x * x + y * y); }

double Norm(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Right ascension in (0, 2pi] and declination of a vector of date.
void ToRaDec(const double p[3], ext& ra, ext& dec) {
    ext a = Atan2Ext(static_cast<ext>(p[1]), static_cast<ext>(p[0]));
    if (a <= 0) a += TwoPi;
    ra = a;
    dec = Atan2Ext(static_cast<ext>(p[2]), Hypot(static_cast<ext>(p[0]), static_cast<ext>(p[1])));
}

// Ecliptic longitude [0, 2pi) and latitude of a vector of date.
void ToEcliptic(const double p[3], double obliquity, ext& lambda, ext& beta) {
    const ext ce = CosExt(static_cast<ext>(obliquity)), se = SinExt(static_cast<ext>(obliquity));
    const ext x = p[0], y = p[1] * ce + p[2] * se, z = -p[1] * se + p[2] * ce;
    lambda = WrapTwoPi(Atan2Ext(y, x));
    beta = Atan2Ext(z, Hypot(x, y));
}

ext DaysSinceEpoch() { return ClockState.DayNumber + ClockState.UtHours / 24.0L; }

void WriteBody(const double app[3], double obliquity, TEclipticRecord& record) {
    TBodyPosition& b = BodyPosition;
    ToRaDec(app, b.RightAscension, b.Declination);
    ToEcliptic(app, obliquity, b.EclLongitude, b.EclLatitude);
    b.LastEclLongitude = b.EclLongitude;
    b.LastEclLatitude = b.EclLatitude;
    record = {true, b.EclLongitude, b.EclLatitude, b.RightAscension, b.Declination};
}

// The geocentric moon of date, m and m/s.
void ExactMoon(const TInstant& t, double p[3], double v[3]) {
    double pv[2][3];
    eraMoon98(t.tt1, t.tt2, pv);
    double pd[3], vd[3];
    Rxp(t.rbpn, pv[0], pd);
    Rxp(t.rbpn, pv[1], vd);
    for (int i = 0; i < 3; ++i) {
        p[i] = pd[i] * MetresPerAu;
        v[i] = vd[i] * MetresPerAu / ERFA_DAYSEC;
    }
}

// The sun as seen from the geocentre, aberrated by the Earth's barycentric
// velocity (the sun's own motion over the light time is below 0.01 arcsec),
// of date, au.
void ExactSun(const TInstant& t, double app[3]) {
    double pvh[2][3], pvb[2][3];
    eraEpv00(t.tt1, t.tt2, pvh, pvb);
    double sun[3], dist, unit[3], vc[3], aberrated[3];
    eraSxp(-1.0, pvh[0], sun);
    eraPn(sun, &dist, unit);
    eraSxp(ERFA_AULT / ERFA_DAYSEC, pvb[1], vc);
    const double v2 = eraPdp(vc, vc);
    eraAb(unit, vc, dist, std::sqrt(1.0 - v2), aberrated);
    Rxp(t.rbpn, aberrated, app);
}

void ComputeMoon(const TInstant& t, TMoonState& m) {
    if (t.fromTable) {
        TGeocentric g;
        table->Fill(t.dayNumber, t.utHours, t.millisecond, MoonPart, g);
        for (int i = 0; i < 3; ++i) {
            m.p[i] = g.MoonP[i];
            m.v[i] = g.MoonV[i];
        }
    } else {
        ExactMoon(t, m.p, m.v);
    }
    m.gast = t.gast;
    m.valid = true;
    m.serial = ++moonSerial;
}

// Apparent geocentric direction: light time of the moon's geocentric motion.
void MoonApparent(const TMoonState& m, double app[3]) {
    const double tau = Norm(m.p) / SpeedOfLight;
    for (int i = 0; i < 3; ++i) app[i] = m.p[i] - m.v[i] * tau;
}

// A station's place on the WGS84 ellipsoid, which stays put from one instant
// to the next: what eraPvtob computes before it turns the Earth.
struct TSite {
    bool valid = false;
    ext lat = 0, lon = 0;
    double xyz[3] = {};    // terrestrial, m
    double cp = 1, sp = 0;  // cosine and sine of the latitude
};
TSite sites[4];
unsigned siteNext = 0;

const TSite& SiteOf(ext latitude, ext longitude) {
    for (const TSite& s : sites)
        if (s.valid && s.lat == latitude && s.lon == longitude) return s;
    TSite& s = sites[siteNext];
    siteNext = (siteNext + 1) % 4;
    const double phi = static_cast<double>(latitude), lon = static_cast<double>(longitude);
    s.valid = true;
    s.lat = latitude;
    s.lon = longitude;
    // No polar motion: eraPvtob's polar motion matrix is the identity.
    eraGd2gc(1, lon, phi, 0.0, s.xyz);
    s.cp = std::cos(phi);
    s.sp = std::sin(phi);
    return s;
}

// eraPvtob(lon, phi, 0, 0, 0, 0, theta) of a cached site, to the same bits.
void StationPv(const TSite& site, double theta, double pv[2][3]) {
    constexpr double Om = 1.00273781191135448 * ERFA_D2PI / ERFA_DAYSEC;
    const double x = site.xyz[0], y = site.xyz[1], z = site.xyz[2];
    const double s = std::sin(theta), c = std::cos(theta);
    pv[0][0] = c * x - s * y;
    pv[0][1] = s * x + c * y;
    pv[0][2] = z;
    pv[1][0] = Om * (-s * x - c * y);
    pv[1][1] = Om * (c * x - s * y);
    pv[1][2] = 0.0;
}

TMoonTopocentric Topocentric(const TMoonState& m, ext latitude, ext longitude) {
    const TSite& site = SiteOf(latitude, longitude);
    const double lon = static_cast<double>(longitude);
    double obs[2][3];
    // With the apparent sidereal time as the angle the observer comes out in
    // the true equator and equinox of date, like the moon.
    StationPv(site, m.gast, obs);
    double rel[3], vrel[3], app[3];
    for (int i = 0; i < 3; ++i) {
        rel[i] = m.p[i] - obs[0][i];
        vrel[i] = m.v[i] - obs[1][i];
    }
    const double dist = Norm(rel);
    const double tau = dist / SpeedOfLight;
    for (int i = 0; i < 3; ++i) app[i] = rel[i] - vrel[i] * tau;

    const double lst = m.gast + lon;
    const double cl = std::cos(lst), sl = std::sin(lst), cp = site.cp, sp = site.sp;
    const double east = -sl * app[0] + cl * app[1];
    const double north = -sp * cl * app[0] - sp * sl * app[1] + cp * app[2];
    const double up = cp * cl * app[0] + cp * sl * app[1] + sp * app[2];

    TMoonTopocentric out;
    ext az = Atan2Ext(static_cast<ext>(east), static_cast<ext>(north));
    if (az <= 0) az += TwoPi;
    out.Azimuth = az;
    out.Elevation = Atan2Ext(static_cast<ext>(up), Hypot(static_cast<ext>(east), static_cast<ext>(north)));
    ext ra;
    ToRaDec(app, ra, out.Declination);
    out.HourAngle = static_cast<ext>(lst) - ra;
    out.RangeRate = (rel[0] * vrel[0] + rel[1] * vrel[1] + rel[2] * vrel[2]) / dist;
    return out;
}

// The moon of the last MoonStep, when BodyPosition still describes it.
const TMoonState* CurrentMoon() {
    if (!moon.valid || BodyPosition.RightAscension != moon.ra || BodyPosition.Declination != moon.dec) return nullptr;
    return &moon;
}

const TMoonTopocentric& StationTopocentric(const TMoonState& m) {
    const ext lat = StationLatitude, lon = StationLongitude;
    for (const TTopoEntry& e : topoCache)
        if (e.valid && e.serial == m.serial && e.lat == lat && e.lon == lon) return e.topo;
    TTopoEntry& e = topoCache[topoNext];
    topoNext = (topoNext + 1) % 4;
    e = {true, m.serial, lat, lon, Topocentric(m, lat, lon)};
    return e.topo;
}

}  // namespace

ext GstHours(ext dayNumber, ext utHours, int32_t millisecond) {
    const ext h = InstantFor(dayNumber, utHours, millisecond).gast * 12.0L / Pi;
    return h >= 24 ? h - 24 : h;
}

void ComputeGeocentric(ext dayNumber, ext utHours, int32_t millisecond, unsigned parts, TGeocentric& out) {
    TInstant t;
    SetTimes(t, dayNumber, utHours, millisecond);
    ComputeFrame(t);
    out.Gast = t.gast;
    out.Obliquity = t.obliquity;
    if (parts & MoonPart) ExactMoon(t, out.MoonP, out.MoonV);
    if (parts & SunPart) ExactSun(t, out.Sun);
}

double EarthRotationAngle(ext dayNumber, ext utHours, int32_t millisecond) {
    TInstant t;
    SetTimes(t, dayNumber, utHours, millisecond);
    return eraEra00(t.utc1, t.utc2);  // UT1 = UTC
}

TTableScope::TTableScope(const TGeocentricTable* t) : previous_(table) {
    table = t;
    instant.valid = false;
}

TTableScope::~TTableScope() {
    table = previous_;
    instant.valid = false;
}

void MoonStep() {
    const TInstant& t = CurrentInstant();
    TBodyPosition& b = BodyPosition;
    const ext d = DaysSinceEpoch();
    b.DaysSinceEpoch = d;
    // The 1980-epoch mean anomaly, for readers of the theory's own field.
    b.MoonMeanAnomaly = WrapTwoPi(0.228027135L * d + 1.319238L);
    ComputeMoon(t, moon);
    double app[3];
    MoonApparent(moon, app);
    WriteBody(app, t.obliquity, moonEcliptic);
    moon.ra = b.RightAscension;
    moon.dec = b.Declination;
}

void SunStep() {
    const TInstant& t = CurrentInstant();
    TBodyPosition& b = BodyPosition;
    const ext d = DaysSinceEpoch();
    b.DaysSinceEpoch = d;
    b.SunMeanAnomaly = TwoPi * FracFloor(d / 365.2442L - 0.010452395L);
    double app[3];
    if (t.fromTable) {
        TGeocentric g;
        table->Fill(t.dayNumber, t.utHours, t.millisecond, SunPart, g);
        for (int i = 0; i < 3; ++i) app[i] = g.Sun[i];
    } else {
        ExactSun(t, app);
    }
    WriteBody(app, t.obliquity, sunEcliptic);
}

bool EquatorialStep() {
    TBodyPosition& b = BodyPosition;
    for (const TEclipticRecord* r : {&moonEcliptic, &sunEcliptic}) {
        if (r->valid && b.LastEclLongitude == r->lambda && b.LastEclLatitude == r->beta) {
            b.RightAscension = r->ra;
            b.Declination = r->dec;
            return true;
        }
    }
    return false;
}

bool AzimuthStep() {
    const TMoonState* m = CurrentMoon();
    if (!m) return false;
    BodyPosition.Azimuth = StationTopocentric(*m).Azimuth;
    return true;
}

bool DistanceStep() {
    const TMoonState* m = CurrentMoon();
    if (!m) return false;
    BodyPosition.MoonDistanceRatio = Norm(m->p) / 1000.0L / MeanMoonDistanceKm;
    BodyPosition.TopoElevation = StationTopocentric(*m).Elevation;
    return true;
}

bool DopplerStep() {
    const TMoonState* m = CurrentMoon();
    if (!m) return false;
    BodyPosition.RangeRate = StationTopocentric(*m).RangeRate;
    return true;
}

bool ParallacticStep() {
    const TMoonState* m = CurrentMoon();
    if (!m) return false;
    const TMoonTopocentric& t = StationTopocentric(*m);
    // The 1980-epoch formula with the topocentric direction; the zenith is
    // the geodetic one, so the latitude and elevation belong together.
    const ext phi = StationLatitude;
    BodyPosition.ParallacticAngle = Atan2Safe(SinExt(t.HourAngle) * CosExt(t.Declination) * CosExt(phi),
                                              SinExt(phi) - SinExt(t.Declination) * SinExt(t.Elevation));
    return true;
}

}  // namespace korvo::precise
