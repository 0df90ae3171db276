#!/usr/bin/python3
"""Measures korvo-cli's precise ephemeris against independent lunar theories.

For a few hundred instants spread over 2024-2030 and eight stations (four
home/DX pairs) it runs `korvo-cli now --precise` (and `--ephemeris standard` for
contrast) and compares the topocentric azimuth, elevation and range rate of
both stations with two references computed here:

  ELP  libnova's ELP2000-82B lunar theory, all terms (Debian libnova-dev),
       taken through ERFA's CIO-based astrometric chain (pyerfa, IAU
       2006/2000A): moon at the retarded time, observer's barycentric
       position and velocity from eraApco13, stellar aberration, eraAtioq.
       Range rate: central difference of the station-moon distance over
       +-10 s.
  MEEUS astropy's built-in moon (Meeus 1998 ch. 47, a truncation of
       ELP2000-82 in astropy's own code) through astropy's own AltAz
       transformation. Range rate: central difference over +-1 s of the
       geometric distance from astropy's barycentric moon, Earth and
       station positions.

All with UT1 = UTC, no refraction, height 0 on the WGS84 ellipsoid.
Needs Debian's python3-astropy (brings pyerfa and numpy) and libnova-dev.

  tools/measure-precise.py [--cli PATH] [--instants N] [--csv FILE]
"""
import argparse
import ctypes
import ctypes.util
import math
import subprocess
import sys
import warnings

import erfa
import numpy as np

# ERFA calls years past its release + 5 "dubious" for the leap second table;
# none has been announced for the span measured.
warnings.filterwarnings("ignore", category=erfa.ErfaWarning)

PAIRS = [
    ((52.0, 5.0), (-33.9, 151.2)),
    ((64.13, -21.9), (0.2, -78.5)),
    ((-77.85, 166.67), (35.68, 139.69)),
    ((19.8, -155.5), (-45.0, -70.0)),
]
FIELDS = ["home_az_deg", "home_el_deg", "home_range_rate", "dx_az_deg", "dx_el_deg", "dx_range_rate"]


def instants(n):
    """n UTC instants over 2024-01-01 .. 2030-12-31, times of day spread by the golden ratio."""
    start = erfa.dtf2d("UTC", 2024, 1, 1, 0, 0, 0.0)
    span = 7 * 365.25
    out = []
    for k in range(n):
        day = math.floor(k * span / n)
        sec = round(((k * 0.6180339887498949) % 1.0) * 86399)
        iy, im, id_, ihmsf = erfa.d2dtf("UTC", 0, start[0] + day, start[1] + sec / 86400.0)
        out.append((int(iy), int(im), int(id_), int(ihmsf["h"]), int(ihmsf["m"]), int(ihmsf["s"])))
    return out


def run_cli(cli, t, home, dx, precise):
    at = "%04d-%02d-%02dT%02d:%02d:%02d" % t
    cmd = [cli, "now", "--at", at, "--home", str(home[0]), str(home[1]), "0", "--dx", str(dx[0]), str(dx[1]), "0"]
    cmd += ["--ephemeris", "precise" if precise else "standard"]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    kv = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return [float(kv[f]) for f in FIELDS]


class Libnova:
    class Rect(ctypes.Structure):
        _fields_ = [("X", ctypes.c_double), ("Y", ctypes.c_double), ("Z", ctypes.c_double)]

    def __init__(self):
        name = ctypes.util.find_library("nova") or "libnova-0.16.so.0"
        self.lib = ctypes.CDLL(name)
        self.lib.ln_get_lunar_geo_posn.argtypes = [ctypes.c_double, ctypes.POINTER(self.Rect), ctypes.c_double]
        # ELP2000-82B gives the mean ecliptic and equinox of J2000; to the
        # J2000 mean equator, then by the frame bias to the GCRS.
        eps0 = 84381.406 * erfa.DAS2R
        ce, se = math.cos(eps0), math.sin(eps0)
        ecl_to_eq = np.array([[1, 0, 0], [0, ce, -se], [0, se, ce]])
        rb, _, _ = erfa.bp06(erfa.DJ00, 0.0)
        self.to_gcrs = rb.T @ ecl_to_eq

    def geocentric_au(self, jd_tt):
        r = self.Rect()
        self.lib.ln_get_lunar_geo_posn(float(jd_tt), ctypes.byref(r), 0.0)
        return self.to_gcrs @ np.array([r.X, r.Y, r.Z]) / (erfa.DAU / 1000.0)


def elp_reference(times, stations):
    """{station: (az, el, rr)} arrays over the instants."""
    nova = Libnova()
    h = 10.0  # s
    utc1, utc2 = erfa.dtf2d("UTC", *[np.array([t[i] for t in times]) for i in range(5)],
                            np.array([float(t[5]) for t in times]))
    tai1, tai2 = erfa.utctai(utc1, utc2)
    tt1, tt2 = erfa.taitt(tai1, tai2)
    g0 = np.array([nova.geocentric_au(a + b) for a, b in zip(tt1, tt2)])
    gp = np.array([nova.geocentric_au(a + b + h / 86400.0) for a, b in zip(tt1, tt2)])
    gm = np.array([nova.geocentric_au(a + b - h / 86400.0) for a, b in zip(tt1, tt2)])
    gv = (gp - gm) / (2 * h)          # au/s
    ga = (gp - 2 * g0 + gm) / (h * h)  # au/s^2
    _, pvb = erfa.epv00(tt1, tt2)
    out = {}
    for lat, lon in stations:
        elong, phi = lon * erfa.DD2R, lat * erfa.DD2R

        def observer(dt):
            astrom, _ = erfa.apco13(utc1, utc2 + dt / 86400.0, 0.0, elong, phi, 0.0, 0.0, 0.0,
                                       0.0, 0.0, 0.0, 0.0)
            _, pvb_t = erfa.epv00(tt1, tt2 + dt / 86400.0)
            return astrom, astrom["eb"] - pvb_t["p"]

        astrom, obs0 = observer(0.0)
        _, obsp = observer(h)
        _, obsm = observer(-h)
        rr = (np.linalg.norm(gp - obsp, axis=1) - np.linalg.norm(gm - obsm, axis=1)) / (2 * h) * erfa.DAU
        tau = np.linalg.norm(g0 - obs0, axis=1) * erfa.AULT
        for _ in range(2):
            gret = g0 - gv * tau[:, None] + 0.5 * ga * (tau * tau)[:, None]
            # The Earth's barycentric motion over the light time; annual
            # aberration below takes it back out.
            rel = gret - obs0 - pvb["v"] / 86400.0 * tau[:, None]
            tau = np.linalg.norm(rel, axis=1) * erfa.AULT
        u = rel / np.linalg.norm(rel, axis=1)[:, None]
        ppr = erfa.ab(u, astrom["v"], astrom["em"], astrom["bm1"])
        pci = erfa.rxp(astrom["bpn"], ppr)
        ri, di = erfa.c2s(pci)
        aob, zob, _, _, _ = erfa.atioq(ri, di, astrom)
        out[(lat, lon)] = (np.degrees(aob), 90.0 - np.degrees(zob), rr)
    return out


def meeus_reference(times, stations):
    from astropy import units as u
    from astropy.coordinates import AltAz, EarthLocation, get_body, get_body_barycentric, solar_system_ephemeris
    from astropy.time import Time
    from astropy.utils import iers

    iers.conf.auto_download = False
    iso = ["%04d-%02d-%02dT%02d:%02d:%02d" % t for t in times]
    out = {}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for lat, lon in stations:
            loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, 0 * u.m)
            t = Time(iso, scale="utc")
            t.delta_ut1_utc = 0.0
            with solar_system_ephemeris.set("builtin"):
                aa = get_body("moon", t, loc).transform_to(AltAz(obstime=t, location=loc, pressure=0 * u.hPa))
            # get_body's distance is the barycentric light-time one,
            # |moon(t - tau) - station(t)|, which carries the Earth's orbital
            # motion over tau (38 km); the range rate is that of the
            # geometric distance at the instant.
            dist = []
            for dt in (1.0, -1.0):
                tt = Time(iso, scale="utc") + dt * u.s
                tt.delta_ut1_utc = 0.0
                moon = get_body_barycentric("moon", tt, ephemeris="builtin")
                earth = get_body_barycentric("earth", tt, ephemeris="builtin")
                station, _ = loc.get_gcrs_posvel(tt)
                dist.append((moon - earth - station).norm().to(u.m).value)
            out[(lat, lon)] = (aa.az.deg, aa.alt.deg, (dist[0] - dist[1]) / 2.0)
    return out


def stats(x):
    a = np.abs(np.asarray(x))
    return np.median(a), np.percentile(a, 95), a.max()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", default="build/tools/cli/korvo-cli")
    ap.add_argument("--instants", type=int, default=400)
    ap.add_argument("--csv")
    args = ap.parse_args()

    times = instants(args.instants)
    stations = sorted({s for pair in PAIRS for s in pair})
    refs = {"ELP": elp_reference(times, stations), "MEEUS": meeus_reference(times, stations)}

    rows = []  # (ref, mode, station, k, daz, daz*cos el, del, drr)
    cross = []
    for k, t in enumerate(times):
        for home, dx in PAIRS:
            for mode in ("precise", "standard"):
                v = run_cli(args.cli, t, home, dx, mode == "precise")
                for st, (az, el, rr) in ((home, v[0:3]), (dx, v[3:6])):
                    for name, ref in refs.items():
                        raz, rel_, rrr = (ref[st][i][k] for i in range(3))
                        daz = (az - raz + 180.0) % 360.0 - 180.0
                        rows.append((name, mode, st, k, daz, daz * math.cos(math.radians(rel_)), el - rel_,
                                     rr - rrr, rel_))
        for st in stations:
            e, m = refs["ELP"][st], refs["MEEUS"][st]
            cross.append(((e[0][k] - m[0][k] + 180) % 360 - 180, e[1][k] - m[1][k], e[2][k] - m[2][k]))

    if args.csv:
        with open(args.csv, "w") as f:
            f.write("reference,mode,lat,lon,instant,daz_deg,daz_cos_el_deg,del_deg,drr_ms,ref_el_deg\n")
            for r in rows:
                f.write("%s,%s,%g,%g,%s,%.6f,%.6f,%.6f,%.4f,%.3f\n" % (
                    r[0], r[1], r[2][0], r[2][1], "%04d-%02d-%02dT%02d:%02d:%02d" % times[r[3]], *r[4:]))

    n = len(times) * len(stations)
    print("%d instants 2024-2030 x %d stations = %d station-instants per row" % (len(times), len(stations), n))
    print()
    print("| korvo-cli now | reference | moon | n | azimuth (deg) | az x cos(el) (deg) | elevation (deg) | "
          "range rate (m/s) |")
    print("|---|---|---|---|---|---|---|---|")
    for mode in ("precise", "standard"):
        for name in refs:
            for above in (False, True):
                sel = [r for r in rows if r[0] == name and r[1] == mode and (r[8] > 0 or not above)]
                cols = [stats([r[i] for r in sel]) for i in (4, 5, 6, 7)]
                fmt = ["%.4f / %.4f / %.4f" % c if j < 3 else "%.3f / %.3f / %.3f" % c for j, c in enumerate(cols)]
                print("| %s | %s | %s | %d | %s |" % (mode, name, "above horizon" if above else "anywhere", len(sel),
                                                      " | ".join(fmt)))
    c = [stats([x[i] for x in cross]) for i in range(3)]
    print("| (ELP vs MEEUS) | | anywhere | %d | %.4f / %.4f / %.4f | | %.4f / %.4f / %.4f | %.3f / %.3f / %.3f |" % (
        len(cross), *c[0], *c[1], *c[2]))
    print()
    print("figures: median / 95th percentile / maximum of the absolute difference")
    worst = max((r for r in rows if r[0] == "ELP" and r[1] == "precise"), key=lambda r: abs(r[5]))
    print("largest precise az x cos(el) difference vs ELP: %.4f deg at %s, station %s, elevation %.1f deg" % (
        worst[5], "%04d-%02d-%02dT%02d:%02d:%02d" % times[worst[3]], worst[2], worst[8]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
