// Every save of the program goes through the one atomic writer: through a
// symbolic link to its target, never over a file the operator made read-only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/appsettings.h"
#include "core/atomicfile.h"
#include "core/homedata.h"
#include "core/services.h"
#include "core/stationfile.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AtomicSaves : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in the array itself, so pattern then holds the name of the
        // folder it made.
        char pattern[] = "/tmp/korvo-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ResetSharedState();
        SetMessageService(&messages_);
    }
    void TearDown() override {
        SetMessageService(nullptr);
        fs::remove_all(dir_);
        ResetSharedState();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        // Sorted, so comparisons with literal lists do not depend on the order the directory
        // yields.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Each saver writes its file at the given path; true when it says it saved.
    struct Saver {
        const char* name;
        std::function<bool(const std::string&)> save;
    };
    // The station table gets one cell so its save has content; each test below runs its checks
    // over all four savers.
    static std::vector<Saver> Savers() {
        return {
            {"home data", [](const std::string& p) { return SaveHomeDataAs(p); }},
            {"station table",
             [](const std::string& p) {
                 StationTable t;
                 t.SetCell(0, 1, "Dwingeloo");
                 return SaveStationTable(p, t);
             }},
            {"settings", [](const std::string& p) { return SaveAppSettings(p); }},
            {"plain bytes",
             [](const std::string& p) {
                 std::string error;
                 return WriteFileAtomically(p, "new", error);
             }},
        };
    }

    fs::path dir_;
    RecordingMessageService messages_;
};

}  // namespace

TEST_F(AtomicSaves, ASymbolicLinkIsFollowedToItsTarget) {
    for (const Saver& s : Savers()) {
        fs::create_directories(dir_ / "real");
        std::ofstream(dir_ / "real" / "file") << "old";
        fs::create_symlink(dir_ / "real" / "file", dir_ / "link");
        ASSERT_TRUE(s.save((dir_ / "link").string())) << s.name;
        EXPECT_TRUE(fs::is_symlink(dir_ / "link")) << s.name;
        EXPECT_NE(ReadAll(dir_ / "real" / "file"), "old") << s.name;
        // Only the link and the real folder remain at the top, so no temporary was left beside the
        // link.
        EXPECT_EQ(Names(), (std::vector<std::string>{"link", "real"})) << s.name;
        fs::remove(dir_ / "link");
        fs::remove_all(dir_ / "real");
    }
}

TEST_F(AtomicSaves, ALinkToAMissingFileIsWrittenThroughToItsTarget) {
    // A link straight to the missing file, and a chain of two links.
    const std::vector<std::vector<std::string>> chains = {{"link"}, {"link2", "link"}};
    for (const Saver& s : Savers())
        for (const auto& chain : chains) {
            fs::create_directories(dir_ / "real");
            // A relative target is resolved against the link's folder, not the working folder;
            // link2 adds a second hop to follow.
            fs::create_symlink("real/file", dir_ / "link");  // relative, as ln -s makes it
            if (chain.size() == 2) fs::create_symlink("link", dir_ / "link2");
            ASSERT_TRUE(s.save((dir_ / chain.front()).string())) << s.name;
            for (const auto& name : chain) EXPECT_TRUE(fs::is_symlink(dir_ / name)) << s.name << " " << name;
            ASSERT_TRUE(fs::is_regular_file(dir_ / "real" / "file")) << s.name;
            EXPECT_FALSE(ReadAll(dir_ / "real" / "file").empty()) << s.name;
            // Exactly one entry in real: the new file, with no temporary beside it.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1) << s.name;
            for (const auto& name : chain) fs::remove(dir_ / name);
            fs::remove_all(dir_ / "real");
        }
}

TEST_F(AtomicSaves, ALinkLoopOrALinkIntoAMissingFolderIsRefused) {
    // a and b point at each other, and c points into a folder that does not exist.
    fs::create_symlink("b", dir_ / "a");
    fs::create_symlink("a", dir_ / "b");
    fs::create_symlink("nowhere/file", dir_ / "c");
    for (const char* name : {"a", "c"}) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically((dir_ / name).string(), "new", error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
    }
    // Neither refusal may add a file or replace a link.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(AtomicSaves, TemporariesOfInterruptedSavesAreRemovedAtTheNextStart) {
    // A process that has ended: a child, reaped.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child), self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // Removed names have the shape "." + name + ".tmp-" + pid + "-" + counter with a dead pid or
    // this process's own pid; pid 1 is always running, and a missing dot, counter or name leaves
    // the file alone.
    const std::vector<Case> cases = {
        {".ZELPHAR.ini.tmp-" + dead + "-1", true},
        {".EMEHome.DAT.tmp-" + dead + "-17", true},
        {".azel.dat.tmp-" + self + "-3", true},  // this process has saved nothing yet
        {".EMEHome.DAT.tmp-1-2", false},         // a running process may be saving
        {"ZELPHAR.ini.tmp-" + dead + "-1", false},
        {".ZELPHAR.ini.tmp-" + dead + "-x", false},
        {".ZELPHAR.ini.tmp-" + dead, false},
        {".tmp-" + dead + "-1", false},
        {".ZELPHAR.ini.bak", false},
        {"ZELPHAR.ini", false},
    };
    for (const Case& c : cases) std::ofstream(dir_ / c.name) << "x";
    // A folder and a link of the same shape are not the writer's files.
    fs::create_directory(dir_ / (".dir.tmp-" + dead + "-1"));
    fs::create_symlink("ZELPHAR.ini", dir_ / (".link.tmp-" + dead + "-1"));

    // 3 matches the three cases marked true; the folder and the link of the same shape are not
    // counted.
    EXPECT_EQ(RemoveStaleTemporaries(dir_.string()), 3);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir_ / (".dir.tmp-" + dead + "-1")));
    EXPECT_TRUE(fs::is_symlink(dir_ / (".link.tmp-" + dead + "-1")));
    // A folder that does not exist removes nothing and returns 0.
    EXPECT_EQ(RemoveStaleTemporaries((dir_ / "missing").string()), 0);
}

TEST_F(AtomicSaves, AReadOnlyFileIsNotReplaced) {
    for (const Saver& s : Savers()) {
        const fs::path file = dir_ / "file";
        std::ofstream(file) << "old";
        ::chmod(file.c_str(), 0444);
        messages_.log.clear();
        EXPECT_FALSE(s.save(file.string())) << s.name;
        EXPECT_EQ(ReadAll(file), "old") << s.name;
        // The refused save leaves no temporary beside the file.
        EXPECT_EQ(Names(), std::vector<std::string>{"file"}) << s.name;
        fs::remove(file);
    }
    std::string error;
    std::ofstream(dir_ / "ro") << "old";
    ::chmod((dir_ / "ro").c_str(), 0444);
    EXPECT_FALSE(WriteFileAtomically((dir_ / "ro").string(), "new", error));
    EXPECT_EQ(error, "the file is read-only");
    // The windows' saves tell the operator.
    EXPECT_FALSE(SaveHomeDataAs((dir_ / "ro").string()));
    ASSERT_FALSE(messages_.log.empty());
    EXPECT_NE(messages_.log.back().text.find("read-only"), std::string::npos);
}
