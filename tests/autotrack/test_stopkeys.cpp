// Stopping the antenna from the keyboard and from the window's background,
// wherever the keyboard or the click is in the (scrolling) auto-track window,
// and with a message box open over it.
#include <QMessageBox>
#include <QScrollArea>
#include <QTest>

#include "rig.h"
#include "tests/widgets/qapp_main.h"
#include "widgets/messagebox.h"
#include "widgets/numedit.h"

namespace korvo::test {
namespace {

using StopKeys = WindowsRig;

TEST_F(StopKeys, SpaceAndEscStopFromAFieldAndABackgroundClickStopsThroughTheScrollArea) {
    OpenAutoTrack();
    at->show();
    at->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(at));
    EXPECT_EQ(at->StopKeysHint->text(), QStringLiteral("Space or Esc: Stop Motors"));
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        if (!at->Drive.AnyMotorOn()) at->CWClick();
        at->ParkAz->setFocus();  // the keyboard in a numeric field
        ASSERT_TRUE(at->Drive.AnyMotorOn());
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_FALSE(at->Drive.AnyMotorOn()) << key;
    }
    // The background now lies in the scrolled part of the window.
    auto* scroll = at->centralWidget()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    at->UpArrowClick();
    ASSERT_TRUE(at->Drive.AnyMotorOn());
    QTest::mouseClick(scroll->widget(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(at->Drive.AnyMotorOn());
}

TEST_F(StopKeys, AQuestionOverTheWindowLeavesStopMotorsAnswering) {
    OpenAutoTrack();
    at->show();
    at->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(at));
    QtMessageService boxes;
    SetMessageService(&boxes);
    at->CWClick();
    bool stopped = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        QTest::qWaitFor([&] { return !(QtMessageService::OpenBoxes().isEmpty()) && (box = QtMessageService::OpenBoxes().first()); });
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), at);
        QTest::mouseClick(at->StopMotors, Qt::LeftButton);  // not blocked by the question
        stopped = !at->Drive.AnyMotorOn();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(Messages().Confirm("A question raised over the auto-track window"));
    EXPECT_TRUE(stopped);
    SetMessageService(&messages);
}

}  // namespace
}  // namespace korvo::test
