// Test entry of a logic subsystem: a QCoreApplication only, so a logic test can never lean
// on a widget (its executable does not even link Qt Widgets).
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
