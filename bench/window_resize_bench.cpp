// Resizing the main window with a 1024 x 1536 picture shown: the controls
// laid out again and the whole window painted at the new size, against
// painting the same decoded picture once, scaled to the size it takes there.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_places.h"
#include "ui/picture/picture_box.h"
#include "ui/picture/picture_decode.h"
#include "ui/picture/picture_geometry.h"

namespace dedidore::bench {

namespace {

// Two sizes the user drags between; each step is a new size.
const QSize kSizes[] = {{1400, 900}, {1360, 860}};

// Counts the paints of the picture box, so a resize that painted nothing
// cannot pass for a fast one.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

const std::string& picture() {
    static const std::string bytes = noisePng(1024, 1536);
    return bytes;
}

// The window shown, as the user drags its edge: each step resizes it (the
// controls are laid out at once) and lets the event loop paint the window,
// with the picture shown or, to tell the window's own share, none.
void resizeOurs(benchmark::State& state, bool withPicture) {
    const std::string folder = makeFolder(withPicture ? "resize" : "resize-empty");
    makeFolder((withPicture ? "resize/" : "resize-empty/") + gbk("参考图"));
    NoDialogs dialogs;
    MainWindow window(folder, dialogs);
    window.mainWindowCreated();
    window.setResizable(true);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    // The picture index's first pass, started by the first paint, is over
    // (and the empty listing it brings shown) before the picture is put in.
    QTest::qWait(50);
    (void)QTest::qWaitFor([&] { return !window.pictureIndexingRuns(); }, 10000);
    QTest::qWait(50);
    auto* box = window.findChild<PictureBox*>(QStringLiteral("图片框1"));
    if (withPicture) {
        box->setPicture(picture());
    }
    QCoreApplication::processEvents();
    if (withPicture != box->pictureSize().isValid()) {
        state.SkipWithError("the picture is not shown");
        return;
    }
    const int decodes = box->decodeCount();
    PaintCounter counter;
    box->installEventFilter(&counter);
    std::size_t step = 0;
    for (auto _ : state) {
        window.resize(kSizes[step++ % 2]);
        // What the event loop does next: the new size reaches the window,
        // and the window is painted.
        QCoreApplication::processEvents();
    }
    if (counter.paints < static_cast<int>(step)) {
        state.SkipWithError("a resize was not painted");
    }
    if (box->decodeCount() != decodes) {
        state.SkipWithError("the picture was decoded again");
    }
    if (box->geometry() != mainWindowPlaces(window.size()).picture) {
        state.SkipWithError("the window was not laid out at its new size");
    }
}

void resizeBaseline(benchmark::State& state) {
    const QImage image = decodePicture(picture(), QColor(240, 240, 240));
    QImage canvas(kSizes[0], QImage::Format_ARGB32_Premultiplied);
    std::size_t step = 0;
    for (auto _ : state) {
        const QRect box = mainWindowPlaces(kSizes[step++ % 2]).picture.adjusted(1, 1, -1, -1);
        const Placement place =
            shrinkToFit(box.width(), box.height(), image.width(), image.height());
        QPainter painter(&canvas);
        painter.drawImage(QPoint(box.x() + place.x, box.y() + place.y),
                          image.scaled(place.width, place.height, Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation));
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("resize/ours", [](benchmark::State& s) { resizeOurs(s, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("resize/baseline", resizeBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("resizeEmpty/ours",
                                 [](benchmark::State& s) { resizeOurs(s, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("resizeEmpty/baseline", resizeBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
