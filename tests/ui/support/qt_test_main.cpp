// GoogleTest's main with the QApplication that widget tests need.
#include <QApplication>
#include <gtest/gtest.h>

#include "ui/widgets/application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    dedidore::setUpApplication(app);
    return RUN_ALL_TESTS();
}
