// The sky model behind the generated data: the 408 MHz survey on its coarse
// galactic grid, smoothed by bilinear interpolation, looked at through the sky
// table's x/y mapping and scaled to other frequencies.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvo::skygen {

// The survey as published: 90 galactic longitude strips of 180 latitudes,
// brightness temperatures in kelvin at 408 MHz.
class Survey {
public:
    static constexpr int Strips = 90;
    static constexpr int Latitudes = 180;

    // Parses the fixed-width text (16 values of 5 characters a line).
    // On failure returns nothing and sets error to a one-line reason.
    static std::optional<Survey> Load(const std::string& path, std::string& error);
    static std::optional<Survey> Parse(const std::string& text, std::string& error);

    // The stored value of strip i (0..89), latitude index j (0..179).
    double Node(int i, int j) const { return values_[std::size_t(i) * Latitudes + std::size_t(j)]; }

    // Bilinear in longitude (strip centres 4i + 2.5 degrees, wrapping at 360)
    // and latitude (index j at b = j - 90, the last row also standing for +90).
    double Kelvin408(double lDeg, double bDeg) const;

private:
    std::vector<double> values_;
};

// J2000 equatorial to galactic, degrees in and out (l in 0..360).
void EquatorialToGalactic(double raDeg, double decDeg, double& lDeg, double& bDeg);

// Synchrotron scaling from 408 MHz; the 2.7 K background is left unscaled.
double ScaleFrom408(double kelvin408, double mhz);

// The sky position at the centre of sky x (24..774) and sky y: the inverse of
// the table's mapping (x 399 is 0 h, x 24 just short of 12 h, 774 at 12 h).
double RaDegOfSkyX(int x);
double DecDegOfSkyY(int y);

}  // namespace korvo::skygen
