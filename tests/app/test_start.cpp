// The built korvo, started as operators start it: from a folder of their
// choosing, with their own home, offscreen.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/datafolder.h"

namespace fs = std::filesystem;

namespace {

class KorvoStart : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("korvo_start_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(start_ = root_ / "empty");
        // home_ becomes HOME for the child, so its per-user folder is home_/.local/share/korvo and
        // the real home stays untouched.
        fs::create_directories(home_ = root_ / "home");
    }
    void TearDown() override { fs::remove_all(root_); }

    QProcessEnvironment Environment(bool display) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home_.string()));
        // With XDG_DATA_HOME gone, the program's per-user folder follows the fake HOME.
        env.remove("XDG_DATA_HOME");
        // Removing both display variables keeps the child off any real screen. With display true,
        // Qt is asked for the offscreen platform instead; with false, no platform is set at all.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (display) env.insert("QT_QPA_PLATFORM", "offscreen");
        else env.remove("QT_QPA_PLATFORM");
        return env;
    }

    // Starts korvo in `folder`; `until(stderr so far)` is checked about every
    // 50 ms for up to `ms`, then the program is asked to quit as a desktop
    // session would (SIGTERM; how it ends is not checked here, as the signal
    // may come before the program's handlers are in place).
    struct Run {
        bool reached = false;
        std::string err;
    };
    template <typename Until>
    Run Start(const fs::path& folder, Until until, int ms = 60000) {
        QProcess p;
        p.setProcessEnvironment(Environment(true));
        p.setWorkingDirectory(QString::fromStdString(folder.string()));
        p.start(KORVO_PATH, {});
        Run r;
        // A process that fails to start within 10 s returns with reached false and no output.
        if (!p.waitForStarted(10000)) return r;
        // The count adds 50 ms per pass even when output arrives sooner, so the real wait can be
        // shorter than ms. The loop also stops once until holds or the program exits.
        for (int waited = 0; waited < ms && !r.reached && p.state() == QProcess::Running; waited += 50) {
            p.waitForReadyRead(50);
            r.err += p.readAllStandardError().toStdString();
            r.reached = until(r.err);
        }
        p.terminate();
        // The program gets up to 20 s to end on SIGTERM, then it is killed so that no child
        // outlives the test.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        // Output written while the program was quitting is kept too.
        r.err += p.readAllStandardError().toStdString();
        return r;
    }

    // True only when every listed data file exists as a regular file in folder.
    bool Filled(const fs::path& folder) const {
        for (const korvo::DataFile& f : korvo::DataFiles())
            if (!fs::is_regular_file(folder / f.Name)) return false;
        return true;
    }

    fs::path root_, start_, home_;
};

}  // namespace

TEST_F(KorvoStart, HelpAndVersionNeedNoDisplay) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        QProcess p;
        p.setProcessEnvironment(Environment(false));
        p.setWorkingDirectory(QString::fromStdString(start_.string()));
        p.start(KORVO_PATH, {option});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        const std::string out = p.readAllStandardOutput().toStdString();
        // rfind at position 0 is a prefix test: --help output must begin with the usage line, and
        // --version output with "korvo ".
        EXPECT_EQ(out.rfind(option == std::string("--help") ? "Usage: korvo [OPTION]..." : "korvo ", 0), 0u) << out;
        // Neither option may create anything in the start folder or the home.
        EXPECT_TRUE(fs::is_empty(start_));
        EXPECT_TRUE(fs::is_empty(home_));
    }
}

TEST_F(KorvoStart, AFirstStartInAnEmptyFolderFillsThePerUserFolderAndSaysSoOnce) {
    const fs::path user = home_ / ".local" / "share" / "korvo";
    // The run stops as soon as the per-user folder holds every data file.
    const Run first = Start(start_, [&](const std::string&) { return Filled(user); });
    EXPECT_TRUE(first.reached) << first.err;
    EXPECT_NE(first.err.find("keeps its files in the folder\n" + user.string()), std::string::npos) << first.err;
    EXPECT_TRUE(fs::is_empty(start_));

    // Started again: the folder is used as it is, without a word about it.
    std::ofstream(user / "ZELPHAR.ini", std::ios::trunc) << "";
    // The until check never holds, so this run lasts about 3 s before it is terminated.
    const Run second = Start(start_, [](const std::string&) { return false; }, 3000);
    EXPECT_EQ(second.err.find("keeps its files"), std::string::npos) << second.err;
    EXPECT_EQ(fs::file_size(user / "ZELPHAR.ini"), 0u);
    EXPECT_TRUE(fs::is_empty(start_));
}

TEST_F(KorvoStart, AFolderHoldingAHomeFileIsUsedAndTheMissingFilesNamedOnce) {
    fs::copy_file(fs::path(KORVO_DATA_DIR) / "EMEHome.DAT", start_ / "EMEHome.DAT");
    // Stops once stderr names ZELPHAR.ini as missing, which shows that the start folder was taken
    // as the operator's.
    const Run r = Start(start_, [](const std::string& err) { return err.find("ZELPHAR.ini (") != std::string::npos; });
    EXPECT_TRUE(r.reached) << r.err;
    EXPECT_NE(r.err.find("keeps its files in the folder\n" + start_.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ZELPHAR.ini (the DX station data base)"), std::string::npos) << r.err;
    // Nothing may be created in the fake home when the start folder is used.
    EXPECT_FALSE(fs::exists(home_ / ".local"));
}
