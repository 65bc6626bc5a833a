#include <QGuiApplication>

#include "fuzz_main.h"

// Qt's image plugins (GIF, ICO) are found through the application object; the
// offscreen platform needs no display. Qt gets argument lists of its own, so
// it cannot take libFuzzer's options for its own.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static int qtArgc = 1;
    static char name[] = "picture_fuzzer";
    static char* qtArgv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return dedidore::fuzz::runCheck(dedidore::fuzz::checkPicture, data, size);
}
