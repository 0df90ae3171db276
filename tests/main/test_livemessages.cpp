// Messages never stop the live display: a warning raised by the main
// window's own tick and a question waiting for its answer both leave the
// clock running, and each box stays with the window that raised it.
#include <QApplication>
#include <QMessageBox>

#include "waitfor.h"
#include "widgets/messagebox.h"
#include "widgets/qapp_main.h"
#include "window_fixture.h"

namespace korvo::test {
namespace {

class LiveMessagesTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        SetMessageService(&boxes);
        boxes.setParentWidget(g);
        clock.SetStep(250);  // a quarter of a second per reading: the seconds move at every few ticks
        windows->Start();
        ASSERT_TRUE(WaitFor([this] { return g->isVisible() && g->Timer1->isActive(); }, 5000));
    }
    void TearDown() override {
        for (QMessageBox* b : QtMessageService::OpenBoxes()) delete b;
        SetMessageService(&messages);
        WindowsTest::TearDown();
    }
    // Whether the UTC time shown moves on `times` times while `open` holds.
    bool ClockMoves(int times, const std::function<bool()>& open) {
        QString last = g->Panel1->text();
        int moves = 0;
        WaitFor(
            [&] {
                if (!open()) return true;
                if (g->Panel1->text() != last) {
                    last = g->Panel1->text();
                    ++moves;
                }
                return moves >= times;
            },
            10000);
        return moves >= times && open();
    }
    QtMessageService boxes;
};

TEST_F(LiveMessagesTest, AWarningFromTheTickLeavesTheClockRunning) {
    // The computer's local time is two hours ahead while the home station
    // says one: the tick that reads the clock warns.
    HomeStation.ClockMode = "L";
    clock.SetUtcOffset(120);
    ASSERT_TRUE(WaitFor([] { return !QtMessageService::OpenBoxes().isEmpty(); }, 5000));
    QMessageBox* box = QtMessageService::OpenBoxes().first();
    EXPECT_NE(box->text().indexOf(QStringLiteral("differ from this computer's local time")), -1);
    EXPECT_EQ(box->parentWidget(), g);
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_TRUE(ClockMoves(3, [box] { return box->isVisible(); }));
    EXPECT_TRUE(g->Timer1->isActive());
}

TEST_F(LiveMessagesTest, TheQuitQuestionLeavesTheClockRunningAndNoKeepsTheProgram) {
    bool moved = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([] { return !QtMessageService::OpenBoxes().isEmpty(); }, 5000));
        QMessageBox* box = QtMessageService::OpenBoxes().first();
        moved = ClockMoves(3, [box] { return box->isVisible(); });
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(g->ExitClick());
    EXPECT_TRUE(moved);
    EXPECT_TRUE(g->Timer1->isActive());
}

}  // namespace
}  // namespace korvo::test
