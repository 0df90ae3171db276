#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "qapp_main.h"
#include "widgets/messagebox.h"

namespace {

struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers the next message box with the given button and records what it showed.
void AnswerNextBox(Seen& seen, QMessageBox::StandardButton answer) {
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text().remove(QLatin1Char('&'));
        box->button(answer)->click();
    });
}

}  // namespace

TEST(QtMessageService, BoxesShowTheTextWithLineBreaksUnderTheProgramName) {
    korvo::QtMessageService service;
    Seen seen;

    AnswerNextBox(seen, QMessageBox::Yes);
    EXPECT_TRUE(service.Confirm("Are you sure you wish to Quit the Program?"));
    EXPECT_EQ(seen.title, QStringLiteral("KORVO ZELPHAR"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons.size(), 2);

    AnswerNextBox(seen, QMessageBox::No);
    EXPECT_FALSE(service.Confirm("Quit?"));

    // Save, drop or stay: the three answers of Ask.
    using A = korvo::IMessageService::Answer;
    const std::pair<QMessageBox::StandardButton, A> answers[] = {
        {QMessageBox::Yes, A::Yes}, {QMessageBox::No, A::No}, {QMessageBox::Cancel, A::Cancel}};
    for (const auto& [button, answer] : answers) {
        seen = Seen{};
        AnswerNextBox(seen, button);
        EXPECT_EQ(service.Ask("Save the changes?"), answer);
        EXPECT_EQ(seen.buttons.size(), 3);
    }

    const struct {
        void (korvo::QtMessageService::*show)(const std::string&);
        QMessageBox::Icon icon;
    } kinds[] = {{&korvo::QtMessageService::Warning, QMessageBox::Warning},
                 {&korvo::QtMessageService::Information, QMessageBox::Information},
                 {&korvo::QtMessageService::Error, QMessageBox::Critical}};
    for (const auto& k : kinds) {
        seen = Seen{};
        AnswerNextBox(seen, QMessageBox::Ok);
        (service.*k.show)("first line\rsecond line\r\nthird");
        EXPECT_EQ(seen.icon, k.icon);
        EXPECT_EQ(seen.text, QStringLiteral("first line\nsecond line\nthird"));
    }
}
