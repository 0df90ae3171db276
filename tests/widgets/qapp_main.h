// main() for GoogleTest programs that need a QApplication (widgets, clipboard,
// message boxes). Include from exactly one file of a test program.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVO ZELPHAR"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
