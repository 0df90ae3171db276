/*
 * Checks the Qt message service: boxes carry the program name set by qapp_main.h, the right icon
 * and buttons, text with CR or CR LF turned into line feeds, the window that owns them and their
 * modality. Notices return at once and are answered afterwards; Confirm and Ask wait inside an
 * event loop, so their answer is scheduled beforehand by a zero timer that fires inside that wait.
 * WaitForBox finds the newest open box through OpenBoxes, and Answer records what it shows and
 * clicks a button.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "qapp_main.h"
#include "waitfor.h"
#include "widgets/messagebox.h"

using korvo::QtMessageService;
using korvo::test::WaitFor;

namespace {

struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QWidget* owner = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
};

// Polls the event loop for up to 5 s and returns the newest open box, or nullptr if none opened.
QMessageBox* WaitForBox() {
    QMessageBox* box = nullptr;
    WaitFor(
        [&] {
            const auto open = QtMessageService::OpenBoxes();
            box = open.isEmpty() ? nullptr : open.last();
            return box != nullptr;
        },
        5000);
    return box;
}

// Records what the open box shows and answers it with the given button.
Seen Answer(QMessageBox* box, QMessageBox::StandardButton answer) {
    Seen seen;
    // With no box, an empty Seen is returned so the test's expectations fail instead of crashing.
    if (!box) return seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.owner = box->parentWidget();
    seen.modality = box->windowModality();
    // Mnemonic ampersands are removed so captions compare as plain text.
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text().remove(QLatin1Char('&'));
    // The box must contain the requested button; button() returns null for one it lacks.
    box->button(answer)->click();
    return seen;
}

// Answers the confirmation that opens next, from inside its wait.
void AnswerNextConfirm(Seen& seen, QMessageBox::StandardButton answer) {
    // The timer fires only once an event loop runs, that is inside the next Confirm or Ask; seen
    // is captured by reference and must outlive that call.
    QTimer::singleShot(0, [&seen, answer] { seen = Answer(WaitForBox(), answer); });
}

struct TwoWindows : ::testing::Test {
    void SetUp() override {
        a.setWindowTitle(QStringLiteral("A"));
        b.setWindowTitle(QStringLiteral("B"));
        a.show();
        b.show();
        // Boxes default to window a when no better owner is known.
        service.setParentWidget(&a);
    }
    void Activate(QWidget& w) {
        w.activateWindow();
        // A failed ASSERT leaves only Activate, not the test.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &w; }, 5000));
    }
    void TearDown() override {
        // Boxes left open are deleted so they do not show up in the next test's OpenBoxes.
        for (QMessageBox* box : QtMessageService::OpenBoxes()) delete box;
    }
    QWidget a, b;
    QtMessageService service;
};

}  // namespace

TEST(QtMessageService, BoxesShowTheTextWithLineBreaksUnderTheProgramName) {
    QtMessageService service;
    Seen seen;

    AnswerNextConfirm(seen, QMessageBox::Yes);
    EXPECT_TRUE(service.Confirm("Are you sure you wish to Quit the Program?"));
    EXPECT_EQ(seen.title, QStringLiteral("KORVO ZELPHAR"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons.size(), 2);

    AnswerNextConfirm(seen, QMessageBox::No);
    EXPECT_FALSE(service.Confirm("Quit?"));

    // Save, drop or stay: the three answers of Ask.
    using A = korvo::IMessageService::Answer;
    const std::pair<QMessageBox::StandardButton, A> answers[] = {
        {QMessageBox::Yes, A::Yes}, {QMessageBox::No, A::No}, {QMessageBox::Cancel, A::Cancel}};
    for (const auto& [button, answer] : answers) {
        seen = Seen{};
        AnswerNextConfirm(seen, button);
        EXPECT_EQ(service.Ask("Save the changes?"), answer);
        EXPECT_EQ(seen.buttons.size(), 3);
    }

    const struct {
        void (QtMessageService::*show)(const std::string&);
        QMessageBox::Icon icon;
    } kinds[] = {{&QtMessageService::Warning, QMessageBox::Warning},
                 {&QtMessageService::Information, QMessageBox::Information},
                 {&QtMessageService::Error, QMessageBox::Critical}};
    for (const auto& k : kinds) {
        (service.*k.show)("first line\rsecond line\r\nthird");  // returns before the box is answered
        seen = Answer(WaitForBox(), QMessageBox::Ok);
        EXPECT_EQ(seen.icon, k.icon);
        EXPECT_EQ(seen.text, QStringLiteral("first line\nsecond line\nthird"));
        // Waiting for the box to close keeps the next round's WaitForBox from picking up this one.
        EXPECT_TRUE(WaitFor([] { return QtMessageService::OpenBoxes().isEmpty(); }, 5000));
    }
}

TEST_F(TwoWindows, ABoxBelongsToTheWindowThatRaisedItAndANoticeBlocksNothing) {
    Activate(b);
    service.Warning("from B");
    Seen seen = Answer(WaitForBox(), QMessageBox::Ok);
    EXPECT_EQ(seen.owner, &b);
    EXPECT_EQ(seen.modality, Qt::NonModal);

    // Raised while no window of the program is active (a tick's message while
    // the operator works in another program): the window worked in last.
    Activate(a);
    Activate(b);
    // With no active window the owner is expected to be b, the one activated last, not the
    // service's default a.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    service.Error("from a tick");
    seen = Answer(WaitForBox(), QMessageBox::Ok);
    EXPECT_EQ(seen.owner, &b);
}

TEST_F(TwoWindows, AConfirmationLeavesTimersRunningAndAnswersNoWhenItsWindowGoes) {
    Activate(b);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    Seen seen;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = WaitForBox();
        // Ten ticks of the 10 ms timer prove timers keep running while Confirm waits.
        WaitFor([&] { return ticks >= 10; }, 5000);  // the live loop goes on under the question
        seen = Answer(box, QMessageBox::Yes);
    });
    EXPECT_TRUE(service.Confirm("Save?"));
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(seen.owner, &b);
    EXPECT_EQ(seen.modality, Qt::WindowModal);

    auto* gone = new QWidget;
    gone->show();
    Activate(*gone);
    QTimer::singleShot(0, [gone] {
        WaitForBox();
        // Deleting the box's window while Confirm waits must end the wait with No.
        delete gone;
    });
    EXPECT_FALSE(service.Confirm("Overwrite?"));
}

TEST_F(TwoWindows, AQuestionOverAWindowThatMustStayUsableBlocksNothing) {
    // A window marked never-blocked gets non-modal questions, unlike the window-modal one in the
    // test before.
    korvo::SetNeverBlocked(&b);
    Activate(b);
    Seen seen;
    QTimer::singleShot(0, [&] { seen = Answer(WaitForBox(), QMessageBox::No); });
    EXPECT_FALSE(service.Confirm("Move the antenna?"));
    EXPECT_EQ(seen.owner, &b);
    EXPECT_EQ(seen.modality, Qt::NonModal);
}

TEST_F(TwoWindows, TheSameMessageStillOpenIsNotStacked) {
    Activate(a);
    // Five identical errors while the first is open give one box, and the different warning a
    // second.
    for (int i = 0; i < 5; ++i) service.Error("The rotator interface stopped answering");
    service.Warning("something else");
    EXPECT_EQ(QtMessageService::OpenBoxes().size(), 2);
}
