/*
 * Holds the fixed table of catalogue sources with codes 3 to 18, and the main window's
 * name-and-colour table for every source code, covering the moon, sun, catalogue sources, user
 * position and planets. FindCatalogueEntry finds a catalogue row by subtracting the first code.
 * SourceNameFor searches the name table row by row.
 */
#include "core/catalogue.h"

namespace korvo {

// The map columns are separate constants: they differ from the computing
// position in a few rows (Aquarius, Taurus A ...), and the map follows them.
const CatalogueEntry Catalogue[16] = {
    {3, "Aquarius", 337.5L, 0.0L, 22.5L, 0.5L},
    {4, "Sagittarius A", 267.18L, -29.0L, 17.81L, -28.99L},
    {5, "Leo", 142.5L, 40.0L, 9.5L, 40.0L},
    {6, "Pictor", 82.5L, -45.0L, 5.5L, -44.99L},
    {7, "Cassiopeia", 350.25L, 58.53L, 23.35L, 58.53L},
    {8, "Cygnus A", 299.4333L, 40.59L, 19.96L, 40.59L},
    {9, "M17", 274.0L, -16.0L, 18.27L, -15.99L},
    {10, "Perseus", 50.25L, 41.3L, 3.35L, 41.3L},
    {11, "Virgo A", 187.0L, 12.66L, 12.47L, 12.66L},
    {12, "Centaurus A", 200.5L, -42.6L, 13.37L, -42.59L},
    {13, "Taurus A", 82.56L, 21.97L, 5.55L, 21.97L},
    {14, "Orion M42", 83.21L, -5.42L, 5.55L, -5.41L},
    {15, "P1354-62", 208.65L, -62.216L, 13.91L, -62.21L},
    {16, "P1858+03", 284.76L, 3.45L, 18.984L, 3.45L},
    {17, "P1831-03", 284.49L, -3.667L, 18.966L, -3.66L},
    {18, "P1641-45", 250.245L, -45.88L, 16.683L, -45.87L},
};

// The table lists codes 3 to 18 in order, one row each. Indexing by code minus FirstCatalogueCode
// reaches the matching row only while those constants span exactly these codes. Any code outside
// them returns nullptr.
const CatalogueEntry* FindCatalogueEntry(int32_t code) {
    if (code < FirstCatalogueCode || code > LastCatalogueCode) return nullptr;
    return &Catalogue[code - FirstCatalogueCode];
}

namespace {

// Each row is one source code with the name and colour the main window gives it.
struct SourceNameRow {
    int32_t Index;
    const char* Name;
    TRgb Colour;
};

// The main window's names: some differ from the catalogue texts
// ("Sagittarius", "Centaurus"); index 20 is a second moon entry.
constexpr SourceNameRow SourceNames[] = {
    {1, "Moon", RgbBlack},          {2, "Sun", RgbRed},
    {3, "Aquarius", RgbMaroon},     {4, "Sagittarius", RgbMaroon},
    {5, "Leo", RgbMaroon},          {6, "Pictor", RgbMaroon},
    {7, "Cassiopeia", RgbMaroon},   {8, "Cygnus A", RgbMaroon},
    {9, "M17", RgbMaroon},          {10, "Perseus", RgbMaroon},
    {11, "Virgo A", RgbMaroon},     {12, "Centaurus", RgbMaroon},
    {13, "Taurus A", RgbMaroon},    {14, "Orion M42", RgbMaroon},
    {15, "P1354-62", RgbWhite},     {16, "P1858+03", RgbWhite},
    {17, "P1831-03", RgbWhite},     {18, "P1641-45", RgbWhite},
    {19, "User RA/Dec", RgbRed},    {20, "Moon", RgbBlack},
    {100, "Mercury", RgbGreen},     {101, "Venus", RgbGreen},
    {102, "Mars", RgbGreen},        {103, "Jupiter", RgbGreen},
    {104, "Saturn", RgbGreen},      {105, "Uranus", RgbGreen},
    {106, "Neptune", RgbGreen},     {107, "Pluto", RgbGreen},
};

}  // namespace

// This is a linear search that stops at the first matching row, so index 1 and index 20 both give
// "Moon" in black. An index with no row returns false and leaves name and colour as they were.
bool SourceNameFor(int32_t index, std::string& name, TRgb& colour) {
    for (const auto& row : SourceNames) {
        if (row.Index == index) {
            name = row.Name;
            colour = row.Colour;
            return true;
        }
    }
    return false;
}

}  // namespace korvo
