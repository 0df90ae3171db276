#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "qapp_main.h"
#include "widgets/numedit.h"

using korvo::NumEdit;

namespace {

struct TypingCase {
    int decimals;
    double min, max;
    const char* typed;
    const char* shown;  // what the validator lets through
    double value;
};

}  // namespace

TEST(NumEdit, TypingIsHeldToTheBoundsAndDecimals) {
    const TypingCase cases[] = {
        {0, 0, 180, "180", "180", 180},  // degrees, minutes and seconds: 0..180
        {0, 0, 180, "181", "18", 18},
        {0, 0, 180, "-5", "5", 5},       // no sign where the bound is 0
        {0, 0, 180, "4.5", "45", 45},    // no decimal point in whole numbers
        {0, 0, 180, "1x2", "12", 12},
        {1, -1e9, 1e9, "-3.5", "-3.5", -3.5},  // UTC zone: one decimal
        {1, -1e9, 1e9, "9.55", "9.5", 9.5},
        {1, -1e9, 1e9, "24", "24", 24},  // the set-up window itself resets out-of-range zones
        {1, -1e9, 1e9, "5,5", "5.5", 5.5},
        {2, 0, 1e9, "12.345", "12.34", 12.34},  // beam width: two decimals
        {2, 0, 1e9, "", "", 0},
        {1, -1e9, 1e9, "-", "-", 0},
    };
    for (const auto& c : cases) {
        NumEdit e;
        e.setDecimals(c.decimals);
        e.setRange(c.min, c.max);
        e.clear();
        QTest::keyClicks(&e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(double(e.value()), c.value) << c.typed;
    }
}

TEST(NumEdit, ValueChangedOnUserChangesOnly) {
    NumEdit e;
    e.setDecimals(1);
    QSignalSpy spy(&e, &NumEdit::valueChanged);

    e.setValue(9.5L);
    EXPECT_EQ(e.text(), QStringLiteral("9.5"));
    EXPECT_EQ(spy.count(), 0);
    e.setValue(-3.24L, true);  // asked to tell
    EXPECT_EQ(e.text(), QStringLiteral("-3.2"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.takeFirst().at(0).toDouble(), -3.2);

    e.clear();
    QTest::keyClicks(&e, QStringLiteral("10.5"));
    ASSERT_EQ(spy.count(), 4);  // one per keystroke
    EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), 10.5);
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), 10.0);

    NumEdit whole;
    whole.setRange(0, 180);
    whole.setValue(45.6L);
    EXPECT_EQ(whole.text(), QStringLiteral("46"));
    EXPECT_EQ(whole.intValue(), 46);
}
