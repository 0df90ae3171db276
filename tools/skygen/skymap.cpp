/*
 * Turns a loaded survey into the bytes of the two generated files. EncodeSkyTable samples every
 * sky table cell at 432 MHz and writes little-endian int32 values. DrawSkyMap paints the same sky
 * points at 400 MHz as colour bands, then draws grid lines, hot spot boxes and text labels over
 * them, each in one flat colour. EncodeBmp24 wraps the resulting 0xRRGGBB array as a bottom-up
 * 24-bit BMP. Both samplers go through Kelvin408At: sky x/y to RA/Dec, then to galactic l/b, then
 * into the survey's bilinear lookup.
 */
#include "tools/skygen/skymap.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>

#include "core/skytable.h"

namespace korvo::skygen {

namespace {

// Appends the low `bytes` bytes of v, least significant first; callers pass 2 or 4. Example: v =
// 0x0102 with bytes = 4 appends 02 01 00 00.
void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// The survey is gridded in galactic coordinates, so the pixel centre goes to RA/Dec through the
// inverse of the table mapping and then to l/b before the lookup.
double Kelvin408At(const Survey& survey, int x, int y) {
    double l = 0, b = 0;
    EquatorialToGalactic(RaDegOfSkyX(x), DecDegOfSkyY(y), l, b);
    return survey.Kelvin408(l, b);
}

// Antialiasing is off and full hinting is asked for, so glyph pixels come out mostly hard-edged;
// StampText still thresholds whatever coverage is left.
QFont LabelFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Rasterises the text alone, then stamps every covered pixel in one flat
// colour: the window reads temperatures by exact colour, so no blended edge
// pixel may appear anywhere in the picture.
void StampText(QImage& img, const QString& text, const QFont& font, const QRect& box, int flags,
               uint32_t colour, bool vertical = false) {
    // A separate transparent canvas the size of the target, so the text's coverage can be read
    // back as alpha without touching img.
    QImage mask(img.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font);
        p.setPen(Qt::white);
        // The painter's origin moves to the box centre and turns -90 degrees, so the rectangle is
        // laid out with width and height swapped; the rotated text then fills box.
        if (vertical) {
            // Reads bottom to top, centred in box.
            p.translate(box.center().x() + 1, box.center().y() + 1);
            p.rotate(-90);
            p.drawText(QRect(-box.height() / 2, -box.width() / 2, box.height(), box.width()), flags,
                       text);
        } else {
            p.drawText(box, flags, text);
        }
    }
    // A mask pixel with alpha of at least 128 takes the flat colour at full alpha; lighter
    // coverage is dropped entirely, so a label's edge pixels are either fully its colour or left
    // untouched.
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(m[x]) >= 128) row[x] = 0xFF000000u | colour;
    }
}

// Both ranges are inclusive, so FillRect(img, x, x, 0, MapLastY, c) draws a one-pixel vertical
// line. There is no clipping, so callers keep the bounds inside img.
void FillRect(QImage& img, int x0, int x1, int y0, int y1, uint32_t colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) img.setPixel(x, y, 0xFF000000u | colour);
}

}  // namespace

// Column-major: every row r of sky column c is written before the next column starts, at sky x =
// SkyFirstX + c and y = SkyFirstY + r. Each temperature is rounded to the nearest kelvin with
// lround and stored as the bit pattern of an int32.
std::string EncodeSkyTable(const Survey& survey) {
    std::string out;
    out.reserve(SkyFileBytes);
    for (int c = 0; c < SkyColumns; ++c) {
        for (int r = 0; r < SkyRows; ++r) {
            // The table holds 432 MHz figures while the map shows 400 MHz; both come from the same
            // 408 MHz sample.
            const double t = ScaleFrom408(Kelvin408At(survey, SkyFirstX + c, SkyFirstY + r), 432.0);
            PutLe(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(t))), 4);
        }
    }
    return out;
}

// Layers are painted in order and each overwrites the one before: bands, grid lines, hot spot
// boxes, then text. Pixels outside the band area stay black unless a line or label covers them.
std::vector<uint32_t> DrawSkyMap(const Survey& survey) {
    QImage img(MapWidth, MapHeight, QImage::Format_RGB32);
    img.fill(Qt::black);

    // Temperature bands, read at the same sky points as the table cells.
    for (int y = 0; y <= MapLastY; ++y)
        for (int x = SkyFirstX; x <= SkyLastX; ++x) {
            // Bands fill only rows 0..MapLastY and columns SkyFirstX..SkyLastX; the black margins
            // around them take the labels. The 400 MHz temperature picks a band, and that band's
            // colour is written.
            const double t400 = ScaleFrom408(Kelvin408At(survey, x, y), 400.0);
            img.setPixel(x, y, 0xFF000000u | SkyBands[std::size_t(SkyBandOfKelvin(t400))].Colour);
        }

    // Grid every 2 h and every 30 degrees; 12 h is both the left and the right edge.
    std::vector<std::pair<int, int>> hourLines;  // x, hour
    // The pairs keep the hour for the labels drawn further down. The explicit 12 h entry at
    // SkyFirstX, together with the loop's h = 12 entry, puts 12 h on both edges, giving 13 lines
    // and 13 labels.
    hourLines.emplace_back(SkyFirstX, 12);
    for (int h = 0; h < 24; h += 2) hourLines.emplace_back(SkyXFromRaDeg(h * 15.0L, 0), h);
    for (const auto& [x, h] : hourLines) FillRect(img, x, x, 0, MapLastY, SkyGridColour);
    std::vector<std::pair<int, int>> decLines;  // y, degrees
    // d runs 90, 60, ..., -90: seven horizontal lines across the band area only.
    for (int d = 90; d >= -90; d -= 30) decLines.emplace_back(SkyYFromDecDeg(d), d);
    for (const auto& [y, d] : decLines) FillRect(img, SkyFirstX, SkyLastX, y, y, SkyGridColour);

    // Hot spot boxes go over bands and grid, with their bounds inclusive.
    for (const TSkyHotSpot& s : SkyHotSpots) FillRect(img, s.XMin, s.XMax, s.YMin, s.YMax, HotSpotColour);

    const QFont small = LabelFont(10);
    // Hour labels are zero-padded to two digits (h = 2 gives "02h") and centred in a 40-pixel box
    // on each line's x, just below the map bottom.
    for (const auto& [x, h] : hourLines)
        StampText(img, QStringLiteral("%1h").arg(h, 2, 10, QLatin1Char('0')), small,
                  QRect(x - 20, MapLastY + 3, 40, 12), Qt::AlignHCenter | Qt::AlignTop, HourLabelColour);
    for (const auto& [y, d] : decLines) {
        // Positive degrees get an explicit plus (30 gives "+30"); zero and negatives go through
        // QString::number ("0", "-60").
        const QString text = d > 0 ? QStringLiteral("+%1").arg(d) : QString::number(d);
        // Centres the 12-pixel label box on the line; the clamp keeps the +90 label near y 0
        // inside the picture.
        const int top = std::clamp(y - 6, 0, MapHeight - 12);
        // The same text goes in both side margins: right-aligned ending before SkyFirstX, and
        // left-aligned from SkyLastX + 2.
        StampText(img, text, small, QRect(0, top, SkyFirstX - 1, 12), Qt::AlignRight | Qt::AlignTop,
                  DegreeLabelColour);
        StampText(img, text, small, QRect(SkyLastX + 2, top, MapWidth - SkyLastX - 2, 12),
                  Qt::AlignLeft | Qt::AlignTop, DegreeLabelColour);
    }

    // The 200-pixel box starting at x 299 is centred on x 399, the 0 h column.
    StampText(img, QStringLiteral("Right Ascension"), small, QRect(299, MapLastY + 17, 200, 12),
              Qt::AlignHCenter | Qt::AlignTop, AxisNameColour);
    // Between the +30 and 0 labels of the left margin.
    const int decMid = (SkyYFromDecDeg(30) + SkyYFromDecDeg(0)) / 2;
    // A 14 by 72 box centred on decMid, drawn rotated so the word reads upward.
    StampText(img, QStringLiteral("Declination"), small, QRect(0, decMid - 36, 14, 72),
              Qt::AlignCenter, AxisNameColour, true);

    StampText(img, QStringLiteral("Background sky temperature, 400 MHz, kelvin"), LabelFont(11, true),
              QRect(SkyFirstX + 6, 3, 400, 14), Qt::AlignLeft | Qt::AlignTop, TitleColour);
    StampText(img, QStringLiteral("From the 408 MHz all-sky survey (Haslam et al. 1982), scaled to 400 MHz"),
              LabelFont(9), QRect(SkyFirstX, MapHeight - 16, SkyLastX - SkyFirstX, 12),
              Qt::AlignRight | Qt::AlignTop, CreditColour);

    // Flattens the picture row by row (row y at offset y * MapWidth) and masks off the alpha byte,
    // so each entry is 0xRRGGBB.
    std::vector<uint32_t> pixels(std::size_t(MapWidth) * MapHeight);
    for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x)
            pixels[std::size_t(y) * MapWidth + std::size_t(x)] = img.pixel(x, y) & 0xFFFFFFu;
    return pixels;
}

std::string EncodeBmp24(const std::vector<uint32_t>& pixels, int width, int height) {
    // Each BMP row is padded to a multiple of four bytes: width 800 gives 2400 bytes, already
    // aligned, while width 5 gives 15 rounded up to 16.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    std::string out;
    out.reserve(54 + imageBytes);
    out += "BM";
    // Total file size: the 54-byte prefix (14-byte file header plus 40-byte info header) and the
    // padded pixel rows.
    PutLe(out, 54 + imageBytes, 4);
    PutLe(out, 0, 4);      // reserved
    PutLe(out, 54, 4);     // offset of the pixels
    PutLe(out, 40, 4);     // BITMAPINFOHEADER
    PutLe(out, uint32_t(width), 4);
    PutLe(out, uint32_t(height), 4);  // positive: bottom row first
    PutLe(out, 1, 2);      // planes
    PutLe(out, 24, 2);     // bits per pixel
    PutLe(out, 0, 4);      // uncompressed
    PutLe(out, imageBytes, 4);
    PutLe(out, 2835, 4);   // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);      // no palette
    PutLe(out, 0, 4);
    // Writes from the last row (y = height - 1) up, as the positive height needs, with each pixel
    // in blue, green, red order. pixels must hold at least width * height entries.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            out.push_back(char(c & 0xFF));          // blue
            out.push_back(char((c >> 8) & 0xFF));   // green
            out.push_back(char((c >> 16) & 0xFF));  // red
        }
        // Zero bytes pad the row out to rowBytes.
        out.append(rowBytes - uint32_t(width) * 3, '\0');
    }
    return out;
}

}  // namespace korvo::skygen
