#include <QApplication>
#include <gtest/gtest.h>

// Every test executable runs inside one application object, as the program does.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
