// While the antenna tracks, only a deliberate choice turns it to another
// object: a single click in "Sources" or in the Noise Screen's list only
// marks, opening the Noise Screen keeps the object, and typing a user
// R.A./Dec changes the aim only when that position is tracked and the
// operator says so.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QTest>

#include "rig.h"
#include "sky/skymapwindow.h"
#include "sky/sourceswindow.h"
#include "sky/userpositionwindow.h"
#include "tests/widgets/qapp_main.h"
#include "widgets/numedit.h"

namespace korvo::test {
namespace {

constexpr int32_t kM17 = 9, kCygnusA = 8, kUser = 19;

class Retarget : public WindowsRig {
protected:
    // Auto tracking on the object given, in the auto-track screen.
    void TrackFrom(int32_t source) {
        OpenAutoTrack();
        SourceIndex = source;
        Cycle();
        at->AutoClick();
        Cycle();
        ASSERT_TRUE(RotatorState.AutoTrackOn);
    }
    // Typed and finished, as leaving the field finishes it.
    static void Type(NumEdit* e, const char* text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);  // finished, as Enter or leaving the field finishes it
    }
};

TEST_F(Retarget, NoiseScreenOpensOnTheTrackedObjectAndAClickOnlyMarks) {
    TrackFrom(kM17);
    at->NoiseScreen1Click();
    TForm7* sky = windows->Form7.get();
    EXPECT_EQ(SourceIndex, kM17) << "opening never changes the tracked object";
    QAbstractButton* cygnus = sky->RadioButtons->button(15);
    QTest::mouseClick(cygnus, Qt::LeftButton);
    sky->Timer1Timer();
    Cycle();
    EXPECT_EQ(SourceIndex, kM17);
    EXPECT_TRUE(RotatorState.AutoTrackOn);
    QTest::mouseDClick(cygnus, Qt::LeftButton);
    EXPECT_EQ(SourceIndex, kCygnusA) << "the double click chooses";
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(Retarget, UserPositionTypedWhileAnotherObjectIsTrackedIsOnlyKept) {
    TrackFrom(kM17);
    at->Sources1Click();
    TForm9* sources = windows->Form9.get();
    TForm4* user = windows->Form4.get();
    sources->ProfGrid1SelectCell(0, kCygnusA);
    sources->ProfGrid1SelectCell(0, kUser);  // marks the row and opens the input
    ASSERT_TRUE(user->isVisible());
    Type(user->RAHours, "3");
    EXPECT_EQ(UserPosition.UserRaH, 3) << "kept";
    EXPECT_EQ(SourceIndex, kM17) << "not followed";
    EXPECT_TRUE(user->Note->isVisible());
    EXPECT_TRUE(RotatorState.AutoTrackOn);
    EXPECT_TRUE(messages.log.empty());
    sources->ProfGrid1DblClick();
    EXPECT_EQ(SourceIndex, kUser) << "the double click chooses it";
    Cycle();
    EXPECT_TRUE(RotatorState.AutoTrackOn) << "and tracking goes on, towards it";
}

// Tracked, a new position moves the antenna only when the operator agrees;
// "No" keeps the entry and the aim as they were.
TEST_F(Retarget, EditingTheTrackedUserPositionAsksFirst) {
    UserPosition.UserRaH = 5;
    TrackFrom(kUser);
    TForm4* user = windows->Form4.get();
    user->Open();
    messages.answers = "NY";
    Type(user->RAHours, "7");
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'C');
    EXPECT_EQ(UserPosition.UserRaH, 5);
    EXPECT_EQ(user->RAHours->text(), QStringLiteral("5"));
    Type(user->RAHours, "7");
    EXPECT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(UserPosition.UserRaH, 7);
    EXPECT_EQ(SourceIndex, kUser);
    EXPECT_TRUE(RotatorState.AutoTrackOn);
    // Not tracking: typed positions are followed at once, no question.
    at->StopMotorsClick();
    Type(user->RAHours, "9");
    EXPECT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(UserPosition.UserRaH, 9);
}

}  // namespace
}  // namespace korvo::test
