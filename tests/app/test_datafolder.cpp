// The choice and filling of the data folder, on temporary folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/datafolder.h"

namespace fs = std::filesystem;
using namespace korvo;

namespace {

// Reads a whole file as bytes; a file that cannot be opened reads as an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names come in directory order, which the filesystem leaves unspecified. The tests only compare
// against empty or one-name lists, where order does not matter.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per process id keeps concurrent test runs apart, and removing it first clears
        // anything an interrupted earlier run left behind.
        root_ = fs::temp_directory_path() / ("korvo_datafolder_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(start_ = root_ / "start");
        // The per-user folder sits under a home that SetUp does not create, so ChooseDataFolder
        // has to make the whole path itself.
        user_ = root_ / "home" / ".local" / "share" / "korvo";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_, start_, user_;
    // KORVO_DATA_DIR names the folder of shipped copies that the copied files are compared
    // against.
    const std::string shipped_ = KORVO_DATA_DIR;
};

}  // namespace

TEST_F(DataFolderTest, AnEmptyStartFolderGetsTheUserFolderFilledOnceAndStaysEmpty) {
    // With nothing of the operator's in start_, the per-user folder is chosen and every listed
    // data file is copied byte for byte from the shipped folder.
    const DataFolderChoice first = ChooseDataFolder(start_.string(), user_.string(), shipped_);
    EXPECT_EQ(first.Folder, user_.string());
    EXPECT_TRUE(first.PerUser);
    EXPECT_TRUE(first.Missing.empty());
    EXPECT_TRUE(first.Error.empty());
    ASSERT_EQ(first.Copied.size(), DataFiles().size());
    for (const DataFile& f : DataFiles())
        EXPECT_EQ(Read(user_ / f.Name), Read(fs::path(shipped_) / f.Name)) << f.Name;
    EXPECT_TRUE(Entries(start_).empty());
    const std::string said = DataFolderMessage(first);
    EXPECT_NE(said.find(user_.string()), std::string::npos);
    EXPECT_NE(said.find("copied there from " + shipped_), std::string::npos);
    EXPECT_NE(said.find("The home station is a sample"), std::string::npos);

    // The operator's own files are never overwritten, and a second start says nothing.
    std::ofstream(user_ / "EMEHome.DAT", std::ios::binary | std::ios::trunc) << std::string(464, 'x');
    const DataFolderChoice second = ChooseDataFolder(start_.string(), user_.string(), shipped_);
    EXPECT_TRUE(second.Copied.empty());
    EXPECT_EQ(Read(user_ / "EMEHome.DAT"), std::string(464, 'x'));
    EXPECT_EQ(DataFolderMessage(second), "");

    // A shipped file that went missing comes back, and only it.
    fs::remove(user_ / "KORVOSkyMap.bmp");
    const DataFolderChoice third = ChooseDataFolder(start_.string(), user_.string(), shipped_);
    EXPECT_EQ(third.Copied, std::vector<std::string>{"KORVOSkyMap.bmp"});
}

TEST_F(DataFolderTest, AStartFolderHoldingTheOperatorsFilesIsUsedAsItIs) {
    // Any one of these three files alone marks the start folder as the operator's own.
    for (const char* own : {"EMEHome.DAT", "ZELPHAR.ini", "KORVOSettings.ini"}) {
        SCOPED_TRACE(own);
        fs::remove_all(start_);
        fs::create_directories(start_);
        std::ofstream(start_ / own) << "mine";
        const DataFolderChoice c = ChooseDataFolder(start_.string(), user_.string(), shipped_);
        EXPECT_EQ(c.Folder, start_.string());
        EXPECT_FALSE(c.PerUser);
        EXPECT_TRUE(c.Copied.empty());
        // Choosing the start folder must leave the per-user folder uncreated and start_ holding
        // only the file written here, so nothing is copied into either.
        EXPECT_FALSE(fs::exists(user_));
        EXPECT_EQ(Entries(start_), std::vector<std::string>{own});
        // One message names the folder and each file it lacks.
        const std::string said = DataFolderMessage(c);
        EXPECT_NE(said.find(start_.string()), std::string::npos);
        EXPECT_NE(said.find("KORVOSkyData.dat (the sky temperature table)"), std::string::npos);
        EXPECT_NE(said.find("The shipped copies are in " + shipped_), std::string::npos);
        // A file that is present must not be listed among the missing, where its name would be
        // followed by " (" and its description.
        EXPECT_EQ(said.find(std::string(own) + " ("), std::string::npos);
    }
}

TEST_F(DataFolderTest, WithoutShippedCopiesOrAUsableFolderItSaysWhatIsMissing) {
    struct Case {
        const char* what;
        bool blockFolder;  // a plain file where the per-user folder belongs
        std::string shipped;
        const char* expected;
    } cases[] = {
        {"no shipped copies", false, "", "No shipped copies were found beside the program."},
        {"folder cannot be made", true, KORVO_DATA_DIR, "Its own data folder was not used: the folder "},
    };
    // Each case removes the fake home, so a blocking file from the previous case does not carry
    // over.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(root_ / "home");
        if (k.blockFolder) {
            fs::create_directories(user_.parent_path());
            std::ofstream(user_) << "in the way";
        }
        const DataFolderChoice c = ChooseDataFolder(start_.string(), user_.string(), k.shipped);
        // Either way no folder can be filled, so every data file counts as missing and the message
        // lists each with its description.
        EXPECT_EQ(c.Missing.size(), DataFiles().size());
        EXPECT_TRUE(c.Copied.empty());
        const std::string said = DataFolderMessage(c);
        EXPECT_NE(said.find(k.expected), std::string::npos) << said;
        EXPECT_NE(said.find("EMEHome.DAT (the home station and settings)"), std::string::npos);
        EXPECT_TRUE(Entries(start_).empty());
    }
}

TEST(UserDataFolder, FollowsXdgDataHomeWhenAbsoluteElseTheHomeFolder) {
    // The saved values are copied into strings at once, because setenv may invalidate the pointers
    // that getenv returned.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    } cases[] = {
        {"/srv/data", "/srv/data/korvo"},
        {"relative/data", "/home/op/.local/share/korvo"},
        {"", "/home/op/.local/share/korvo"},
        {nullptr, "/home/op/.local/share/korvo"},
    };
    ::setenv("HOME", "/home/op", 1);
    // Only an absolute XDG_DATA_HOME is followed; a relative, empty or unset one falls back to
    // HOME/.local/share/korvo.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(UserDataFolder(), c.expected);
    }
    // Restoring both variables keeps later tests in the same process unaffected.
    if (savedXdg) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (savedHome) ::setenv("HOME", home.c_str(), 1);
    else ::unsetenv("HOME");
}

// The build tree's programs take the source tree's copies; a program anywhere
// else takes only the copies of its own install tree.
TEST(ShippedDataFolder, OnlyTheBuildTreeOrTheProgramsOwnInstallTree) {
    // A folder under KORVO_BINARY_DIR maps to the source tree's data folder, while a folder in no
    // known tree gives an empty string.
    EXPECT_EQ(ShippedDataFolder(KORVO_BINARY_DIR "/app"), KORVO_DATA_DIR);
    EXPECT_EQ(ShippedDataFolder("/nonexistent/bin"), "");
    const fs::path root = fs::temp_directory_path() / ("korvo_shipped_" + std::to_string(::getpid()));
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share" / "korvo");
    // An install tree's share/korvo counts only once it holds EMEHome.DAT, so while it is empty
    // the result is still an empty string.
    EXPECT_EQ(ShippedDataFolder((root / "bin").string()), "");
    std::ofstream(root / "share" / "korvo" / "EMEHome.DAT") << "";
    EXPECT_EQ(ShippedDataFolder((root / "bin").string()), (root / "share" / "korvo").string());
    // This plain test makes its own temporary tree, so it removes that tree itself.
    fs::remove_all(root);
}
