// The built program as operators start it: build/app/korvo (or an installed
// copy) in a working folder of its own, the shipped data files beside, no
// path handed in by the test. "Import *.xls" must find its workbook reader
// wherever the program stands, and saves cut short before must not leave
// their temporary files behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const fs::path BuildDir = KORVO_BINARY_DIR;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One start of the program: its standard output and error go to files.
class Program {
public:
    Program(const fs::path& binary, const fs::path& workFolder, const fs::path& logs,
            const std::vector<std::string>& args)
        : out_(logs / (std::to_string(++starts_) + "-stdout.txt")),
          err_(logs / (std::to_string(starts_) + "-stderr.txt")) {
        pid_ = fork();
        if (pid_ != 0) return;
        if (chdir(workFolder.c_str()) != 0) _exit(126);
        if (!freopen(out_.c_str(), "w", stdout) || !freopen(err_.c_str(), "w", stderr)) _exit(126);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv{const_cast<char*>("korvo")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    ~Program() { Stop(); }

    // Waits until standard output or error holds the text; false after the
    // time limit, or at once when standard error holds giveUpOn.
    bool WaitFor(const std::string& text, bool onStdout, std::chrono::seconds limit,
                 const std::string& giveUpOn = "") {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (ReadAll(onStdout ? out_ : err_).find(text) != std::string::npos) return true;
            if (!giveUpOn.empty() && Err().find(giveUpOn) != std::string::npos) return false;
            if (Ended()) return ReadAll(onStdout ? out_ : err_).find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // As an operator's Ctrl-C: the program stops its motors and quits.
    void Stop() {
        if (pid_ <= 0 || ended_) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && !Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!Ended()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            ended_ = true;
        }
    }
    std::string Out() const { return ReadAll(out_); }
    std::string Err() const { return ReadAll(err_); }

private:
    bool Ended() {
        if (ended_) return true;
        ended_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return ended_;
    }
    static inline int starts_ = 0;  // each start its own files: no text of an earlier one
    fs::path out_, err_;
    pid_t pid_ = -1;
    bool ended_ = false;
};

class KorvoProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(BuildDir / "app/korvo") || !fs::exists(BuildDir / "tools/cli/korvo-cli"))
            GTEST_SKIP() << "the program is not built";
        char pattern[] = "/tmp/korvo-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // The working folder as scripts/run.sh lays it out.
        fs::create_directories(root_ / "run");
        for (const auto& e : fs::directory_iterator(KORVO_DATA_DIR))
            if (e.is_regular_file()) fs::copy_file(e.path(), root_ / "run" / e.path().filename());
        fs::create_directories(root_ / "logs");
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }
    fs::path root_;
};

// A process that has ended: the PID in the name of a save's left-over file.
std::string DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return std::to_string(child);
}

}  // namespace

// The program in the build tree, and installed with korvo-cli beside it or
// in libexec/: the workbook in the working folder is imported and the table
// shows its stations (unsaved: ZELPHAR.ini stays as it was).
TEST_F(KorvoProgram, ImportsAWorkbookWhereverItIsInstalled) {
    struct Layout {
        const char* name;
        const char* programAt;  // under the test's root; empty: the build tree itself
        const char* readerAt;
        bool inProgramFolder = false;  // started in the program's folder, data files beside it
    } layouts[] = {
        {"build tree", "", ""},
        {"installed, reader in bin", "usr/bin/korvo", "usr/bin/korvo-cli"},
        {"installed, reader in libexec", "usr/bin/korvo", "usr/libexec/korvo-cli"},
        {"a build tree's copy, started in its own folder", "build/app/korvo", "build/tools/cli/korvo-cli", true},
    };
    fs::copy_file(KORVO_FIXTURES_DIR "/dxlist.xls", root_ / "run" / "DXList.xls");
    const std::string dataBase = ReadAll(root_ / "run" / "ZELPHAR.ini");
    for (const Layout& l : layouts) {
        fs::path program = BuildDir / "app/korvo";
        if (*l.programAt) {
            program = root_ / l.programAt;
            fs::create_directories(program.parent_path());
            fs::create_directories((root_ / l.readerAt).parent_path());
            fs::copy_file(BuildDir / "app/korvo", program, fs::copy_options::overwrite_existing);
            fs::copy_file(BuildDir / "tools/cli/korvo-cli", root_ / l.readerAt, fs::copy_options::overwrite_existing);
        }
        fs::path work = root_ / "run";
        std::string workbook = "DXList.xls";
        if (l.inProgramFolder) {
            work = program.parent_path();
            for (const auto& e : fs::directory_iterator(KORVO_DATA_DIR))
                if (e.is_regular_file()) fs::copy_file(e.path(), work / e.path().filename());
            workbook = (root_ / "run" / "DXList.xls").string();
        }
        Program korvo(program, work, root_ / "logs", {"--import", workbook});
        EXPECT_TRUE(korvo.WaitFor("DXList.xls: 5 stations imported", true, std::chrono::seconds(90),
                                  "could not be imported"))
            << l.name << "\nstdout: " << korvo.Out() << "\nstderr: " << korvo.Err();
        // What the reader said about the workbook reached the operator too.
        EXPECT_TRUE(korvo.WaitFor("2 cells outside the table", false, std::chrono::seconds(5))) << l.name << korvo.Err();
        EXPECT_EQ(korvo.Err().find("could not be imported"), std::string::npos) << l.name << korvo.Err();
        korvo.Stop();
        EXPECT_EQ(ReadAll(root_ / "run" / "ZELPHAR.ini"), dataBase) << l.name;
        if (*l.programAt) fs::remove_all(root_ / fs::path(l.programAt).begin()->string());
    }
}

// A workbook that holds no station is named in the message; the import
// without its reader says where it looked.
TEST_F(KorvoProgram, AFailedImportTellsWhy) {
    fs::copy_file(KORVO_FIXTURES_DIR "/dxlist-empty-sheet.xls", root_ / "run" / "Empty.xls");
    {
        Program korvo(BuildDir / "app/korvo", root_ / "run", root_ / "logs", {"--import", "Empty.xls"});
        EXPECT_TRUE(korvo.WaitFor("Empty.xls could not be imported", false, std::chrono::seconds(90)))
            << korvo.Err();
        EXPECT_NE(korvo.Err().find("holds no station"), std::string::npos) << korvo.Err();
        EXPECT_EQ(korvo.Out().find("imported"), std::string::npos) << korvo.Out();
    }
    // An installed program whose reader is missing.
    fs::create_directories(root_ / "usr/bin");
    fs::copy_file(BuildDir / "app/korvo", root_ / "usr/bin/korvo");
    fs::copy_file(KORVO_FIXTURES_DIR "/dxlist.xls", root_ / "run" / "DXList.xls");
    Program korvo(root_ / "usr/bin/korvo", root_ / "run", root_ / "logs", {"--import", "DXList.xls"});
    EXPECT_TRUE(korvo.WaitFor("the workbook reader korvo-cli was not found", false, std::chrono::seconds(90)))
        << korvo.Err();
    EXPECT_NE(korvo.Err().find((root_ / "usr/bin/korvo-cli").string()), std::string::npos) << korvo.Err();
}

// Saves killed half-way left ".NAME.tmp-PID-N" files; the next start removes
// them and nothing else.
TEST_F(KorvoProgram, TheNextStartRemovesLeftOversOfInterruptedSaves) {
    const std::string dead = DeadPid();
    const fs::path run = root_ / "run";
    const std::vector<std::string> leftOvers = {".ZELPHAR.ini.tmp-" + dead + "-1", ".EMEHome.DAT.tmp-" + dead + "-2"};
    for (const auto& name : leftOvers) std::ofstream(run / name) << "half a save";
    std::ofstream(run / "ZELPHAR.ini.tmp-1-1") << "not the writer's name";
    fs::copy_file(KORVO_FIXTURES_DIR "/dxlist.xls", run / "DXList.xls");
    Program korvo(BuildDir / "app/korvo", run, root_ / "logs", {"--import", "DXList.xls"});
    ASSERT_TRUE(korvo.WaitFor("stations imported", true, std::chrono::seconds(90))) << korvo.Err();
    for (const auto& name : leftOvers) EXPECT_FALSE(fs::exists(run / name)) << name;
    EXPECT_TRUE(fs::exists(run / "ZELPHAR.ini.tmp-1-1"));
    EXPECT_TRUE(fs::exists(run / "ZELPHAR.ini"));
}
