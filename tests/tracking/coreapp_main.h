// main() for GoogleTest programs that run Qt's event loop without windows
// (QProcess, the serial port's notifiers). Include from exactly one file of
// a test program.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
