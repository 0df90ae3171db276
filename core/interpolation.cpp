/*
 * Fits and evaluates Chebyshev series of the precise geocentric figures, one series set per UTC
 * day. TChebyshevSeries::Fit turns values sampled at the Chebyshev nodes into coefficients, and
 * Eval sums the series at any x in [-1, 1]. TPreciseTable::Fill maps an instant to its day and to
 * x. It builds any missing series for that day through Build, which calls ComputeGeocentric at
 * each node. The frame series is fitted on a day's first build; the moon and sun series only when
 * a caller first asks for them. Two days are cached at a time.
 */
#include "core/interpolation.h"

#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

constexpr double PiD = 3.14159265358979323846;

// Into (-pi, pi].
double NearZero(double a) { return a - 2 * PiD * std::round(a / (2 * PiD)); }

}  // namespace

// These are the zeros of the polynomial of degree + 1, running from near +1 down to near -1; for
// degree 7, j = 0 gives cos(pi/16), about 0.981.
double TChebyshevSeries::Node(int degree, int j) { return std::cos(PiD * (j + 0.5) / (degree + 1)); }

void TChebyshevSeries::Fit(int degree, int dims, const double* values) {
    degree_ = degree;
    dims_ = dims;
    const int n = degree + 1;
    c_.assign(static_cast<std::size_t>(dims) * n, 0.0);
    for (int d = 0; d < dims; ++d)
        for (int k = 0; k < n; ++k) {
            double sum = 0;
            // values must hold n * dims numbers. This is the discrete cosine sum over the n nodes.
            for (int j = 0; j < n; ++j) sum += values[j * dims + d] * std::cos(PiD * k * (j + 0.5) / n);
            // The k = 0 term takes half the weight of the others, so Eval can add c[0] as it
            // stands.
            c_[static_cast<std::size_t>(d) * n + k] = (k == 0 ? 1.0 : 2.0) * sum / n;
        }
}

void TChebyshevSeries::Eval(double x, double* out) const {
    const int n = degree_ + 1;
    const double x2 = 2 * x;
    for (int d = 0; d < dims_; ++d) {
        // Clenshaw's recurrence.
        const double* c = &c_[static_cast<std::size_t>(d) * n];
        double b1 = 0, b2 = 0;
        for (int k = degree_; k >= 1; --k) {
            const double b = x2 * b1 - b2 + c[k];
            b2 = b1;
            b1 = b;
        }
        // The last step uses x rather than 2x, since the degree-1 polynomial is x itself.
        out[d] = x * b1 - b2 + c[0];
    }
}

// Clamping to 1..MaxDegree keeps N within the fixed MaxN-sized buffers in Build.
TPreciseTable::TPreciseTable(int degree) : degree_(std::clamp(degree, 1, MaxDegree)) {}

// An unknown day overwrites the slot next_ points to and resets its series so they are rebuilt. A
// lookup that finds its day leaves next_ alone, so the slots are replaced in turn by creation, not
// by last use.
TPreciseTable::Day& TPreciseTable::DayOf(int64_t number) const {
    for (Day& d : days_)
        if (d.Number == number) return d;
    Day& d = days_[next_];
    next_ ^= 1;
    d = Day{};
    d.Number = number;
    return d;
}

void TPreciseTable::Build(Day& day, unsigned part) const {
    constexpr int MaxN = MaxDegree + 1;
    const int N = degree_ + 1;
    using namespace precise;
    // Taken before any fitting, since fitting Frame would make it non-empty.
    const bool frame = day.Frame.Empty();
    // The frame figures are always computed because each sample's offset is needed, though Frame
    // is refitted only when empty.
    const unsigned parts = part | FramePart;
    double frameValues[MaxN * 2], moonValues[MaxN * 6], sunValues[MaxN * 3];
    double firstOffset = 0;
    for (int j = 0; j < N; ++j) {
        // x = -1 is 0 h and x = +1 is 24 h of the day, matching Fill's x; the node 0.981 falls at
        // about 23.77 h.
        const ext hours = (TChebyshevSeries::Node(degree_, j) + 1) * 12.0L;
        TGeocentric g;
        ComputeGeocentric(static_cast<ext>(day.Number), hours, 0, parts, g);
        ++samples_;
        // The sidereal time less the rotation angle (the equation of the
        // origins) is smooth; the angle itself is exact at every instant.
        double offset = g.Gast - EarthRotationAngle(static_cast<ext>(day.Number), hours, 0);
        // Later offsets are kept within pi of the first, so no 2pi jump enters the fit: a first
        // 3.1 and a next -3.1 give 3.1 + 0.083 = 3.183.
        if (j == 0) firstOffset = offset = NearZero(offset);
        else offset = firstOffset + NearZero(offset - firstOffset);
        frameValues[j * 2] = offset;
        frameValues[j * 2 + 1] = g.Obliquity;
        for (int i = 0; i < 3; ++i) {
            moonValues[j * 6 + i] = g.MoonP[i];
            moonValues[j * 6 + 3 + i] = g.MoonV[i];
            sunValues[j * 3 + i] = g.Sun[i];
        }
    }
    // Only the requested series are fitted; the other buffers are filled but discarded.
    if (frame) day.Frame.Fit(degree_, 2, frameValues);
    if (part & MoonPart) day.Moon.Fit(degree_, 6, moonValues);
    if (part & SunPart) day.Sun.Fit(degree_, 3, sunValues);
}

void TPreciseTable::Fill(ext dayNumber, ext utHours, int32_t millisecond, unsigned parts,
                         precise::TGeocentric& out) const {
    using namespace precise;
    // t counts days with the time of day as its fraction. 18:00 gives a fraction of 0.75 and x =
    // 0.5.
    const ext t = dayNumber + (utHours + millisecond / 3600000.0L) / 24.0L;
    const ext whole = std::floor(t);
    const double x = static_cast<double>(2 * (t - whole) - 1);
    Day& day = DayOf(static_cast<int64_t>(whole));
    const unsigned missing = ((parts & MoonPart) && day.Moon.Empty() ? MoonPart : 0u) |
                             ((parts & SunPart) && day.Sun.Empty() ? SunPart : 0u);
    // A day with no frame is built even when only moon or sun figures are asked for, so every day
    // Fill touches has a frame.
    if (missing || day.Frame.Empty()) Build(day, missing);
    if (parts & FramePart) {
        double f[2];
        day.Frame.Eval(x, f);
        // The rotation angle is exact for the instant, and only the smooth offset is interpolated;
        // the sum is then reduced into [0, 2pi).
        double gast = EarthRotationAngle(dayNumber, utHours, millisecond) + f[0];
        gast -= 2 * PiD * std::floor(gast / (2 * PiD));
        out.Gast = gast;
        out.Obliquity = f[1];
    }
    if (parts & MoonPart) {
        double m[6];
        day.Moon.Eval(x, m);
        for (int i = 0; i < 3; ++i) {
            out.MoonP[i] = m[i];
            out.MoonV[i] = m[3 + i];
        }
    }
    if (parts & SunPart) day.Sun.Eval(x, out.Sun);
}

}  // namespace korvo
