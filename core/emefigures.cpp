/*
 * Computes the EME comparison figures. EmeFigures reads the band from Frequency and the receiver
 * temperature from ReceiverNoiseK, scales the sky value to the band, and combines it with the path
 * distance into Dgrd. It also derives MNR from the spatial offset. Unusable input yields NaN.
 */
#include "core/emefigures.h"

#include <cmath>
#include <limits>

#include "core/gridcell.h"

namespace korvo {

ext ReceiverNoiseK = DefaultReceiverNoiseK;

namespace {
constexpr ext NaN = std::numeric_limits<ext>::quiet_NaN();
constexpr ext MeanMoonKm = 384401;

bool Usable(ext v) { return std::isfinite(v) && v > 0; }
}  // namespace

ext BandFrequencyMHz() { return std::fabs(Frequency) / 1e6L; }

ext SkyTemperatureAtBand(ext sky432K, ext frequencyMHz) {
    if (!Usable(frequencyMHz) || !std::isfinite(sky432K)) return NaN;
    // Example: 102.7 K at 144 MHz gives 2.7 + 100 · 3^2.55 ≈ 1650 K.
    const ext galactic = sky432K > SkyBackgroundK ? sky432K - SkyBackgroundK : 0;
    return SkyBackgroundK + galactic * std::pow(frequencyMHz / SkyTableMHz, SkySpectralIndex);
}

ext ColdestSkyAtBand(ext frequencyMHz) {
    if (!Usable(frequencyMHz)) return NaN;
    return ColdSkyK408 * std::pow(408 / frequencyMHz, ColdSkyIndex);
}

ext TopocentricMoonDistanceKm(ext distanceRatio, ext geocentricElevation) {
    if (!Usable(distanceRatio) || !std::isfinite(geocentricElevation)) return NaN;
    const ext r = distanceRatio * MeanMoonKm, R = MeanEarthRadiusKm;
    // Law of cosines. At elevation 90° and ratio 1 this gives 384,401 − 6,378 = 378,023 km.
    return std::sqrt(r * r + R * R - 2 * r * R * std::sin(geocentricElevation));
}

ext Degradation(ext skyBandK, ext frequencyMHz, ext receiverK, ext distanceKm) {
    const ext coldest = ColdestSkyAtBand(frequencyMHz);
    if (!std::isfinite(coldest) || !Usable(distanceKm) || !std::isfinite(skyBandK) || !std::isfinite(receiverK) ||
        receiverK < 0 || skyBandK < 0)
        return NaN;
    // Example: the coldest sky at 406,000 km gives -40 · log10(1.1376) ≈ -2.2 dB.
    return -10 * std::log10((skyBandK + receiverK) / (coldest + receiverK)) -
           40 * std::log10(distanceKm / DgrdReferenceKm);
}

ext PolarisationLoss(ext spatialOffsetDeg) {
    if (!std::isfinite(spatialOffsetDeg)) return NaN;
    const ext c = std::fabs(std::cos(2 * spatialOffsetDeg * RadPerDeg));
    // At 45° the cosine is 0 and the floor gives 25 dB. At 30°, |cos 60°| = 0.5 gives about 6 dB.
    return -20 * std::log10(c > MnrFloor ? c : MnrFloor);
}

TEmeFigures EmeFigures(ext sky432K, ext distanceKm, ext spatialOffsetDeg) {
    TEmeFigures f;
    f.FrequencyMHz = BandFrequencyMHz();
    f.SkyBandK = SkyTemperatureAtBand(sky432K, f.FrequencyMHz);
    f.Dgrd = Degradation(f.SkyBandK, f.FrequencyMHz, ReceiverNoiseK, distanceKm);
    f.Mnr = PolarisationLoss(spatialOffsetDeg);
    return f;
}

std::string PlainNumberText(ext v) {
    std::string out;
    // Non-finite values print as 0. Trailing zeros and then a bare point are stripped, and a small
    // negative value that ends as "-0" becomes "0".
    AppendFixed(out, std::isfinite(v) ? v : 0, 6);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    if (out == "-0") out = "0";
    return out;
}

std::string BandMHzText(ext frequencyMHz) { return PlainNumberText(frequencyMHz) + " MHz"; }

std::string FigureText(ext v, int decimals) {
    if (!std::isfinite(v)) return {};
    // A figure that rounds to zero shows without a minus sign.
    const ext scale = std::pow(10.0L, decimals);
    std::string out;
    // Example: -0.04 with one decimal gives 0.4 < 0.5, so the result is "0.0" instead of "-0.0".
    AppendFixed(out, std::fabs(v) * scale < 0.5L ? 0 : v, decimals);
    return out;
}

}  // namespace korvo
