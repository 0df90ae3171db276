// Every save of the program goes through the one atomic writer: through a
// symbolic link to its target, never over a file the operator made read-only.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AtomicSaves : public ::testing::Test {
protected:
    void SetUp() override {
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
        std::sort(names.begin(), names.end());
        return names;
    }

    // Each saver writes its file at the given path; true when it says it saved.
    struct Saver {
        const char* name;
        std::function<bool(const std::string&)> save;
    };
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
        EXPECT_EQ(Names(), (std::vector<std::string>{"link", "real"})) << s.name;
        fs::remove(dir_ / "link");
        fs::remove_all(dir_ / "real");
    }
}

TEST_F(AtomicSaves, AReadOnlyFileIsNotReplaced) {
    for (const Saver& s : Savers()) {
        const fs::path file = dir_ / "file";
        std::ofstream(file) << "old";
        ::chmod(file.c_str(), 0444);
        messages_.log.clear();
        EXPECT_FALSE(s.save(file.string())) << s.name;
        EXPECT_EQ(ReadAll(file), "old") << s.name;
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
