// The first start in a folder that lacks the home data file: one message
// names the folder and the file, and the start-up loads do not add a "File
// not found" box each.
#include <QApplication>

#include "app/datafolder.h"
#include "window_fixture.h"

namespace korvo::test {
namespace {

class FirstStartTest : public WindowsTest {
protected:
    std::vector<std::string> DataFiles() const override { return {"ZELPHAR.ini", "KORVOSkyData.dat"}; }
    void BeforeWindows() override { said = EnterDataFolder(KORVO_BINARY_DIR "/app"); }
    std::string said;
};

TEST_F(FirstStartTest, OneMessageNamesTheFolderAndTheMissingHomeFile) {
    EXPECT_NE(said.find("keeps its files in the folder\r" + fs::current_path().string()), std::string::npos) << said;
    EXPECT_NE(said.find("EMEHome.DAT (the home station and settings)"), std::string::npos) << said;
    EXPECT_EQ(said.find("ZELPHAR.ini ("), std::string::npos) << said;
    // The activation read the table, ran the summer-time check and the first
    // update; more ticks follow.
    for (int i = 0; i < 5; ++i) g->MainUpdate();
    for (const auto& m : messages.log) EXPECT_NE(m.text, "File not found");
    EXPECT_TRUE(HomeDataMissing);
}

}  // namespace
}  // namespace korvo::test

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
