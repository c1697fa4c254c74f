#include <gtest/gtest.h>

#include <QCoreApplication>

// The change signal of a write made on another thread reaches the main thread through the event
// loop, so the tests run inside an application object.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
