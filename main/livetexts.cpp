/*
 * Turns the shared figures (PathFigures, BodyPosition, ClockState, HomeStation and DxStation) into
 * the texts and colours of the live panels, reading the current values on each call and keeping no
 * state of its own. The home Doppler needs the home elevation above zero with source 1, and the
 * spatial offset, DX Doppler and MNR need both elevations above zero, a DX station selected and
 * spatial figures allowed. CelestialTexts also stores the sky lookup position, so calling it
 * affects later sky lookups.
 */
#include "main/livetexts.h"

#include <cmath>

#include "core/emefigures.h"
#include "core/skytable.h"
#include "core/timebase.h"

namespace korvo {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Width 7 with 2 decimals turns 3.14159 into "   3.14".
QString FixedText(ext v, int width, int decimals) {
    return QString::asprintf("%*.*f", width, decimals, static_cast<double>(v));
}

// Truncates toward zero, so -12.7 gives "-12".
QString TruncatedText(ext v) { return QString::number(static_cast<long long>(std::trunc(v))); }

void DxLocalTimeTexts(QString& time, QString& date) {
    const TClockState& c = ClockState;
    int32_t year = c.Year, month = c.Month, day = c.Day, hour = c.Hour, minute = c.Minute;
    // Shifts the home clock's date and time by the DX zone and DX season, possibly across
    // midnight; the seconds are not shifted.
    ShiftToZone(year, month, day, hour, minute, DxStation.UtcZone, DxSummerTime());
    time = QString::asprintf("%02d:%02d:%02d", hour, minute, static_cast<int>(c.Second));
    date = QString::number(day) + ' ' + Q(MonthName(month)) + ' ' + QString::number(year);
}

namespace {
// The spatial offset (and what derives from it) shows only while both
// stations see the moon.
bool SpatialShown(bool spatialAllowed) {
    const TPathFigures& p = PathFigures;
    return RadToDeg2(p.HomeElevation) > 0 && RadToDeg2(p.DxElevation) > 0 && SourceIndex == 1 &&
           DxStation.DxSelected && spatialAllowed;
}
}  // namespace

TPathTexts PathFigureTexts(bool spatialAllowed) {
    const TPathFigures& p = PathFigures;
    const bool moon = SourceIndex == 1;
    const bool homeUp = RadToDeg2(p.HomeElevation) > 0;
    const bool bothUp = SpatialShown(spatialAllowed);
    TPathTexts t;
    t.HomeDoppler = homeUp && moon ? TruncatedText(p.HomeEchoDoppler) + QStringLiteral(" Hz") : QStringLiteral("      ");
    t.Spatial = bothUp ? TruncatedText(p.SpatialOffsetDeg) + QStringLiteral("°") : QStringLiteral("    ");
    t.DxDoppler = bothUp ? TruncatedText(p.DxDoppler) + QStringLiteral(" Hz") : QStringLiteral("      ");
    return t;
}

TEmeTexts EmeFigureTexts(bool spatialAllowed) {
    const TPathFigures& p = PathFigures;
    // A figure whose text comes back empty leaves its panel text empty.
    const TEmeFigures f = EmeFigures(SkyTemperature, p.HomeMoonDistanceKm, p.SpatialOffsetDeg);
    TEmeTexts t;
    const std::string sky = FigureText(f.SkyBandK, 0);
    if (!sky.empty()) t.SkyBand = QStringLiteral("Sky ") + Q(BandMHzText(f.FrequencyMHz)) + ' ' + Q(sky) + QStringLiteral(" °k");
    const std::string dgrd = FigureText(f.Dgrd, 2);
    if (SourceIndex == 1 && !dgrd.empty()) t.Dgrd = QStringLiteral("Dgrd ") + Q(dgrd) + QStringLiteral(" dB");
    const std::string mnr = FigureText(f.Mnr, 1);
    if (SpatialShown(spatialAllowed) && !mnr.empty()) t.Mnr = QStringLiteral("MNR ") + Q(mnr) + QStringLiteral(" dB");
    return t;
}

TCelestialTexts CelestialTexts() {
    const TBodyPosition& b = BodyPosition;
    const TPathFigures& p = PathFigures;
    const bool moon = SourceIndex == 1;
    const ext raDeg = RadToDeg2(b.RightAscension);
    const ext gha = RadToDeg2(moon ? p.DxGha : b.GreenwichHourAngle);
    const ext dec = RadToDeg2(moon ? p.DxDeclination : b.Declination);
    const THms ra = HmsStrings(raDeg / 15);
    TCelestialTexts t;
    t.Gha = QStringLiteral("GHA ") + FixedText(gha, 5, 2) + QStringLiteral("°");
    t.Ra = QStringLiteral("R.A. ") + Q(ra.Hour) + ':' + Q(ra.Minute) + ':' + Q(ra.Second);
    t.Dec = QStringLiteral("Dec ") + FixedText(dec, 5, 2) + QStringLiteral("°");
    // Only sources 1 and 2 update the sky lookup position, using the DX declination for the moon.
    if (SourceIndex <= 2) StoreSkyLookupPosition(b.RightAscension, moon ? p.DxDeclination : b.Declination);
    return t;
}

std::optional<TPeriodLook> PeriodLook() {
    // "N" clears the panel in black, any value other than "Y" leaves it alone, an unsynced period
    // shows "Calibrating" with no colour, and phases other than 1 or 2 leave the panel as it is.
    if (HomeStation.SequenceShown == "N") return TPeriodLook{QString(), QColor(Qt::black)};
    if (HomeStation.SequenceShown != "Y") return std::nullopt;
    if (!PeriodSynced) return TPeriodLook{QStringLiteral("Calibrating"), std::nullopt};
    if (ClockState.TxPhase == 1) return TPeriodLook{QStringLiteral("Transmit Period"), QColor(Qt::red)};
    if (ClockState.TxPhase == 2) return TPeriodLook{QStringLiteral("Receive Period"), QColor(Qt::black)};
    return std::nullopt;
}

}  // namespace korvo
