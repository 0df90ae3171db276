// The figures EME operators compare moments by: the sky temperature behind the
// moon at the operating band, the degradation (Dgrd) of the path against the
// best case, and the polarisation mismatch loss (MNR) from the spatial offset.
// The main window, the auto-track window, the planner and korvo-cli all take
// them from here. A figure that cannot be formed (no band, no distance) is NaN.
#pragma once

#include <string>

#include "core/state.h"

namespace korvo {

// The sky table holds kelvin at 432 MHz, made from the 408 MHz survey with
// this spectral index and with the cosmic background added after scaling.
inline constexpr ext SkyTableMHz = 432;
inline constexpr ext SkySpectralIndex = -2.55L;
inline constexpr ext SkyBackgroundK = 2.7L;
// Distance of a close perigee: the 0 dB point of the distance term.
inline constexpr ext DgrdReferenceKm = 356903;
// The coldest sky: 13 K at 408 MHz, spectral index -2.6.
inline constexpr ext ColdSkyK408 = 13;
inline constexpr ext ColdSkyIndex = 2.6L;
// |cos 2 delta| below this counts as this: about 25 dB, what a real
// antenna's cross-polar rejection leaves.
inline constexpr ext MnrFloor = 0.0562L;
inline constexpr ext MeanEarthRadiusKm = 6378;

// Receiver noise temperature Tr in kelvin, a setting (KORVOSettings.ini).
inline constexpr ext DefaultReceiverNoiseK = 80;
inline constexpr ext MaxReceiverNoiseK = 5000;
extern ext ReceiverNoiseK;

// The band frequency in MHz (|Frequency| / 1e6); 0 before a band is chosen.
ext BandFrequencyMHz();

// The 432 MHz table value scaled to a band, the background kept out of the
// scaling. Table values below the background (an unread table) count as the
// background.
ext SkyTemperatureAtBand(ext sky432K, ext frequencyMHz);
// Tskymin: the coldest sky at a band.
ext ColdestSkyAtBand(ext frequencyMHz);
// Distance from a station to the moon, km, from the geocentric distance ratio
// (distance / 384401 km) and the moon's geocentric elevation (radians).
ext TopocentricMoonDistanceKm(ext distanceRatio, ext geocentricElevation);
// Dgrd in dB: 0 for the coldest sky at 356,903 km, negative when worse.
ext Degradation(ext skyBandK, ext frequencyMHz, ext receiverK, ext distanceKm);
// MNR in dB from the spatial offset in degrees: 0 at 0 and 90, 25 dB at 45.
ext PolarisationLoss(ext spatialOffsetDeg);

struct TEmeFigures {
    ext FrequencyMHz = 0;
    ext SkyBandK = 0;  // sky temperature at the band
    ext Dgrd = 0;
    ext Mnr = 0;
};
// The three figures for the band in Frequency and the Tr in ReceiverNoiseK.
TEmeFigures EmeFigures(ext sky432K, ext distanceKm, ext spatialOffsetDeg);

// Short texts shared by the windows and files, free of the locale: a number
// with at most six decimals and no trailing zeros ("144", "10368.1"); the
// band as "144 MHz"; and a figure with fixed decimals, empty for NaN.
std::string PlainNumberText(ext v);
std::string BandMHzText(ext frequencyMHz);
std::string FigureText(ext v, int decimals);

}  // namespace korvo
