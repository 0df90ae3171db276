// The texts of the live EME panels that the main window and the auto-track
// window both show, formatted once here so that the two always agree.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "core/state.h"

namespace korvo {

// Fixed-point text of the given width and decimals, right-aligned.
QString FixedText(ext v, int width, int decimals);
// Whole units, truncated toward zero.
QString TruncatedText(ext v);

// The DX station's local time ("HH:MM:SS") and date ("16 March 2024"); its
// season follows the home season, turned over across the equator.
void DxLocalTimeTexts(QString& time, QString& date);

// Echo and path Doppler and the spatial offset, blank unless the stations see
// the moon (`spatialAllowed`: no other window is computing the offset).
struct TPathTexts {
    QString HomeDoppler, DxDoppler, Spatial;
};
TPathTexts PathFigureTexts(bool spatialAllowed);

// The band figures: the sky temperature at the band from the last sky lookup
// ("Sky 144 MHz 288 °k", beside the 432 MHz "Sky" panel), the moon path's
// degradation ("Dgrd -1.23 dB", the moon only) and the polarisation mismatch
// loss ("MNR 6.0 dB", only while the spatial offset shows).
struct TEmeTexts {
    QString SkyBand, Dgrd, Mnr;
};
TEmeTexts EmeFigureTexts(bool spatialAllowed);

// "GHA ...°", "R.A. hh:mm:ss", "Dec ...°" of sources 1..99 (the moon's from its
// DX pass); for the moon and the sun also the sky lookup position.
struct TCelestialTexts {
    QString Gha, Ra, Dec;
};
TCelestialTexts CelestialTexts();

// The transmit/receive period panel: its text and, once the period is known,
// the colour of the period and local time texts (red while transmitting).
// Nothing when the panel keeps what it shows.
struct TPeriodLook {
    QString Text;
    std::optional<QColor> Colour;
};
std::optional<TPeriodLook> PeriodLook();

}  // namespace korvo
