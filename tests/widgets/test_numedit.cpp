// The field edits take a value only when the operator finishes the field
// (Enter, or leaving it for another control), and refuse what is empty, no
// number, out of range or refused by the window's check with one message.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/services.h"
#include "qapp_main.h"
#include "widgets/fieldedit.h"
#include "widgets/numedit.h"

using namespace korvo;

namespace {

class FieldEditTest : public ::testing::Test {
protected:
    void SetUp() override { SetMessageService(&messages); }
    void TearDown() override { SetMessageService(nullptr); }
    RecordingMessageService messages;
};

// A window with the field under test and a second control to move to.
struct Window {
    QDialog dialog;
    QPushButton* button;
    int pressed = 0;
    explicit Window(QWidget* field) {
        auto* l = new QVBoxLayout(&dialog);
        l->addWidget(field);
        button = new QPushButton(QStringLiteral("Save"), &dialog);
        button->setDefault(true);  // what Enter in a field must never press
        QObject::connect(button, &QPushButton::clicked, [this] { ++pressed; });
        l->addWidget(button);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
    }
};

enum class Finish { Enter, FocusOut, None };

struct TypingCase {
    int decimals;
    double min, max;
    const char* typed;
    Finish finish;
    const char* shown;  // the field afterwards
    double value;       // the value taken afterwards (the old one was 7)
    int messages;
};

}  // namespace

TEST_F(FieldEditTest, NumberIsTakenWhenFinishedAndRefusedWithOneMessage) {
    const TypingCase cases[] = {
        {0, 0, 180, "180", Finish::Enter, "180", 180, 0},
        {0, 0, 180, "180", Finish::FocusOut, "180", 180, 0},
        {0, 0, 180, "18", Finish::None, "18", 7, 0},      // half typed: nothing taken
        {0, 0, 180, "181", Finish::Enter, "7", 7, 1},     // not cut to "18" behind the operator's back
        {0, 0, 180, "1230", Finish::FocusOut, "7", 7, 1},
        {0, 0, 180, "-5", Finish::Enter, "7", 7, 1},
        {0, 0, 180, "", Finish::Enter, "7", 7, 1},        // empty is no 0
        {0, 0, 180, "", Finish::FocusOut, "7", 7, 1},
        {1, -50, 50, "-", Finish::Enter, "7.0", 7, 1},
        {0, 0, 180, "4.5", Finish::Enter, "45", 45, 0},   // no decimal point in whole numbers
        {0, 0, 180, "1x2", Finish::Enter, "12", 12, 0},   // letters never reach the field
        {1, -50, 50, "-3.5", Finish::Enter, "-3.5", -3.5, 0},
        {1, -50, 50, "9.55", Finish::Enter, "9.5", 9.5, 0},
        {1, -50, 50, "5,5", Finish::Enter, "5.5", 5.5, 0},
        {2, -23.5, 23.5, "99", Finish::Enter, "7.00", 7, 1},  // a zone of 99 is not 9
        {2, -23.5, 23.5, "5.75", Finish::FocusOut, "5.75", 5.75, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.finish == Finish::Enter ? " Enter" : " focus-out"));
        auto* e = new NumEdit;
        e->setDecimals(c.decimals);
        e->setRange(c.min, c.max);
        e->setValue(7);
        Window w(e);
        QSignalSpy spy(e, &NumEdit::valueChanged);
        messages.log.clear();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(spy.count(), 0) << "nothing is taken per keystroke";
        if (c.finish == Finish::Enter) QTest::keyClick(e, Qt::Key_Return);
        if (c.finish == Finish::FocusOut) w.button->setFocus();
        EXPECT_EQ(e->text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(double(e->value()), c.value);
        EXPECT_EQ(spy.count(), c.finish != Finish::None && c.messages == 0 ? 1 : 0);
        EXPECT_EQ(int(messages.log.size()), c.messages);
        EXPECT_EQ(w.pressed, 0) << "Enter in a field pressed the default button";
        // Leaving the field after a refusal brings no second message.
        w.button->setFocus();
        e->setFocus();
        w.button->setFocus();
        EXPECT_EQ(int(messages.log.size()), c.messages);
    }
}

TEST_F(FieldEditTest, TheWindowsCheckRefusesAndEscDropsTheTyping) {
    auto* e = new NumEdit;
    e->setRange(0, 1e9);
    e->setFieldName(QStringLiteral("the latitude degrees"));
    e->setValue(52);
    e->setCheck([](ext v) { return v > 90 ? std::string("The home station cannot hold LatDeg (91)") : std::string(); });
    Window w(e);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("91"));
    QTest::keyClick(e, Qt::Key_Enter);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'E');
    EXPECT_EQ(messages.log[0].text, "The home station cannot hold LatDeg (91).\rThe field keeps \"52\".");
    EXPECT_EQ(e->intValue(), 52);

    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("53"));
    QTest::keyClick(e, Qt::Key_Escape);  // the typing goes, the window stays
    EXPECT_EQ(e->text(), QStringLiteral("52"));
    EXPECT_TRUE(w.dialog.isVisible());
    w.button->setFocus();
    EXPECT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(e->intValue(), 52);
}

TEST_F(FieldEditTest, SetValueShowsWithoutTellingUnlessAsked) {
    NumEdit e;
    e.setDecimals(1);
    QSignalSpy spy(&e, &NumEdit::valueChanged);
    e.setValue(9.5L);
    EXPECT_EQ(e.text(), QStringLiteral("9.5"));
    EXPECT_EQ(spy.count(), 0);
    e.setValue(-3.24L, true);
    EXPECT_EQ(e.text(), QStringLiteral("-3.2"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.takeFirst().at(0).toDouble(), -3.2);
    EXPECT_FALSE(e.isPending());

    NumEdit whole;
    whole.setRange(0, 180);
    whole.setValue(45.6L);
    EXPECT_EQ(whole.text(), QStringLiteral("46"));
    EXPECT_EQ(whole.intValue(), 46);
}

TEST_F(FieldEditTest, HemisphereLettersTakeOnlyTheirTwoLetters) {
    const struct {
        const char* letters;
        const char* typed;
        const char* taken;  // nullptr: refused, the old letter stays
    } cases[] = {{"NS", "s", "S"}, {"NS", "n", "N"}, {"NS", "X", nullptr}, {"NS", "", nullptr},
                 {"EW", "w", "W"}, {"EW", "N", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* e = new FieldEdit;
        e->setMaxLength(1);
        e->setTextCheck(LetterCheck(QString::fromLatin1(c.letters), "latitude"));
        e->setTakenText(QString::fromLatin1(c.letters).left(1));
        Window w(e);
        QSignalSpy spy(e, &FieldEdit::taken);
        messages.log.clear();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        QTest::keyClick(e, Qt::Key_Return);
        const QString expected = c.taken ? QString::fromLatin1(c.taken) : QString::fromLatin1(c.letters).left(1);
        EXPECT_EQ(e->takenText(), expected);
        EXPECT_EQ(e->text(), expected);
        EXPECT_EQ(spy.count(), c.taken ? 1 : 0);
        EXPECT_EQ(messages.log.size(), c.taken ? 0u : 1u);
        EXPECT_EQ(w.pressed, 0);
    }
}
