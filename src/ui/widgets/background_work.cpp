#include "ui/widgets/background_work.h"

#include <QThread>
#include <exception>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace dedidore {

namespace {

// Qt's priorities change nothing for the ordinary threads of Linux, where
// the nice value does it: it is per thread there, and the threads a run makes
// inherit it. On Windows the run's own thread has the priority Qt gives it.
void lowerThisThreadsPriority() {
#ifdef Q_OS_LINUX
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
#endif
}

} // namespace

BackgroundWorkBase::BackgroundWorkBase(std::function<Run()> prepare, QObject* parent)
    : QObject(parent), prepare_(std::move(prepare)) {}

BackgroundWorkBase::~BackgroundWorkBase() {
    requestStop();
    if (thread_ != nullptr) {
        thread_->wait();
    }
    // What the run handed over and the window has not taken yet is dropped
    // with this object's posted events.
}

void BackgroundWorkBase::start() {
    if (thread_ != nullptr) {
        again_ = true;
        return;
    }
    Run run = prepare_();
    if (!run) {
        return;
    }
    stopping_ = false;
    thread_.reset(QThread::create([this, run = std::move(run), lowest = lowest_] {
        if (lowest) {
            lowerThisThreadsPriority();
        }
        try {
            run([this] { return stopping_.load(std::memory_order_relaxed); });
        } catch (const std::exception&) {
            // Out of memory, most likely: this run makes nothing, and the
            // window goes on with what it has.
        }
    }));
    // Emitted on the run's thread as it ends, so handled on the window
    // thread after everything the run handed over.
    connect(thread_.get(), &QThread::finished, this, [this] { runEnded(); });
    // Below the window's priority: the window answers first.
    thread_->start(lowest_ ? QThread::LowestPriority : QThread::LowPriority);
    if (!thread_->isRunning() && !thread_->isFinished()) {
        // No thread to be had: nothing runs, and the next start tries again.
        thread_.reset();
    }
}

bool BackgroundWorkBase::isWorking() const {
    return thread_ != nullptr && !thread_->isFinished();
}

void BackgroundWorkBase::requestStop() {
    stopping_ = true;
    again_ = false;
}

void BackgroundWorkBase::handOver(std::function<void()> apply) {
    QMetaObject::invokeMethod(this, std::move(apply), Qt::QueuedConnection);
}

void BackgroundWorkBase::runEnded() {
    // finished comes just before the thread is over.
    thread_->wait();
    thread_.reset();
    if (again_) {
        again_ = false;
        start();
    }
}

} // namespace dedidore
