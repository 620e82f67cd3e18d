#include <QApplication>

#include <gtest/gtest.h>

#include "own_registry.h"

int main(int argc, char** argv) {
    const OwnRegistry registry;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // An ending program is watched from a fresh process: the real end leaves no nested loop to unwind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
