// GoogleTest's main with the QApplication that widget tests need.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/widgets/application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Caches the windows keep (the picture index) go to a folder of this run,
    // not the user's.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    // So are the preferences the windows remember.
    const QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuration.path());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    dedidore::setUpApplication(app);
    return RUN_ALL_TESTS();
}
