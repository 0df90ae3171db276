// The built korvo with a horizon mask chosen in its settings file, started
// as operators start it from its working folder, offscreen: a mask it cannot
// read is named with its line, once; a good one says nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/datafolder.h"

namespace fs = std::filesystem;

namespace {

class KorvoMaskStart : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("korvo_mask_start_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(folder_ = root_ / "station");
        fs::create_directories(root_ / "home");
        // Every shipped file, so that no other start-up message comes first.
        for (const korvo::DataFile& f : korvo::DataFiles())
            if (fs::exists(fs::path(KORVO_DATA_DIR) / f.Name))
                fs::copy_file(fs::path(KORVO_DATA_DIR) / f.Name, folder_ / f.Name);
        std::ofstream(folder_ / "KORVOSettings.ini") << "Ephemeris=Standard\nHorizonMask=trees.txt\n";
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs korvo for a few seconds and returns what it wrote on stderr.
    std::string Run() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString((root_ / "home").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(folder_.string()));
        p.start(KORVO_PATH, {});
        if (!p.waitForStarted(10000)) return "(not started)";
        p.waitForFinished(4000);
        p.terminate();
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        return p.readAllStandardError().toStdString();
    }

    fs::path root_, folder_;
};

TEST_F(KorvoMaskStart, ABadMaskIsNamedWithItsLineAndAGoodOneSaysNothing) {
    std::ofstream(folder_ / "trees.txt") << "# the garden\n0 12\n90 high\n";
    const std::string bad = Run();
    EXPECT_NE(bad.find("The horizon mask trees.txt cannot be used: line 3"), std::string::npos) << bad;

    std::ofstream(folder_ / "trees.txt", std::ios::trunc) << "# the garden\n0 12\n90 4\n";
    const std::string good = Run();
    EXPECT_EQ(good.find("horizon mask"), std::string::npos) << good;
    // The settings file still names the mask: nothing was lost.
    std::ifstream in(folder_ / "KORVOSettings.ini");
    const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("HorizonMask=trees.txt"), std::string::npos) << settings;
}

}  // namespace
