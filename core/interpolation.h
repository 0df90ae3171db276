// Interpolated precise ephemeris for long listings. The precise moon and sun
// cost tens of microseconds an instant, while they move so smoothly that a
// Chebyshev series through a few exact values a day reproduces them to
// millimetres. A listing installs a TPreciseTable (precise::TTableScope) and
// the shared routines keep their calling order; only the geocentric figures
// come from the series, and every station's topocentric figures are computed
// exactly from them at each step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/precise.h"

namespace korvo {

// A Chebyshev series of `Dims` functions over x in [-1, 1], fitted through
// their values at the Chebyshev nodes (no derivatives needed).
class TChebyshevSeries {
public:
    // The coefficients from the values at the degree + 1 nodes:
    // values[j * dims + d] is function d at Node(degree, j).
    void Fit(int degree, int dims, const double* values);
    // The `dims` values at x.
    void Eval(double x, double* out) const;
    bool Empty() const { return dims_ == 0; }

    // The nodes of a fit of this degree, x_j = cos(pi (j + 1/2) / (degree + 1)).
    static double Node(int degree, int j);

private:
    int degree_ = 0, dims_ = 0;
    std::vector<double> c_;  // c_[d * (degree_ + 1) + k]
};

// The precise geocentric figures of whole UTC days as Chebyshev series, made
// when a day is first asked for. A day is one series: leap seconds fall at
// the end of a UTC day, so no series spans one.
class TPreciseTable : public precise::TGeocentricTable {
public:
    // A series of this degree per day: the exact figures at 8 nodes, about
    // every three hours. The measured error (tests/core/test_interpolation.cpp,
    // README) is that of the exact figures' own rounding: under 1 mm in the
    // moon's position and 1e-8 m/s in its velocity, where a row shows 0.01
    // degree (67 km at the moon) and 1 Hz (0.006 m/s at 24 GHz).
    static constexpr int DefaultDegree = 7;
    static constexpr int MaxDegree = 20;
    explicit TPreciseTable(int degree = DefaultDegree);

    void Fill(ext dayNumber, ext utHours, int32_t millisecond, unsigned parts,
              precise::TGeocentric& out) const override;

    // Exact evaluations made so far (the cost of the table).
    long Samples() const { return samples_; }

private:
    struct Day {
        int64_t Number = INT64_MIN;
        TChebyshevSeries Frame, Moon, Sun;  // built on demand
    };
    Day& DayOf(int64_t number) const;
    void Build(Day& day, unsigned part) const;

    mutable std::array<Day, 2> days_;  // the day asked last and the one before
    mutable int next_ = 0;
    mutable long samples_ = 0;
    int degree_;
};

}  // namespace korvo
