// korvo-skygen SURVEY_FILE OUT_DIR
// Makes the shipped sky data from the 408 MHz survey: OUT_DIR/KORVOSkyData.dat
// (the sky temperature table) and OUT_DIR/KORVOSkyMap.bmp (the sky map picture).
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/atomicfile.h"
#include "core/skytable.h"
#include "tools/skygen/skymap.h"
#include "tools/skygen/skymodel.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& data) {
    std::string error;
    if (!korvo::WriteFileAtomically(path.string(), data, error)) {
        std::fprintf(stderr, "korvo-skygen: cannot write %s: %s\n", path.string().c_str(), error.c_str());
        return false;
    }
    std::printf("wrote %s (%zu bytes)\n", path.string().c_str(), data.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvo-skygen SURVEY_FILE OUT_DIR\n");
        return 2;
    }
    // A command-line tool: fonts are all it needs from the windowing system.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    std::string error;
    const auto survey = korvo::skygen::Survey::Load(argv[1], error);
    if (!survey) {
        std::fprintf(stderr, "korvo-skygen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    if (!std::filesystem::is_directory(out, ec)) {
        std::fprintf(stderr, "korvo-skygen: %s is not a folder\n", argv[2]);
        return 1;
    }

    const std::string table = korvo::skygen::EncodeSkyTable(*survey);
    const auto pixels = korvo::skygen::DrawSkyMap(*survey);
    const std::string bmp =
        korvo::skygen::EncodeBmp24(pixels, korvo::skygen::MapWidth, korvo::skygen::MapHeight);
    if (!Write(out / korvo::SkyDataFileName, table)) return 1;
    if (!Write(out / "KORVOSkyMap.bmp", bmp)) return 1;
    return 0;
}
