// Work that takes long (the tag index, the picture index, a dictionary to
// load) runs here, off the window thread, so the window never waits for it.
// One run at a time: a start while a run is on means what the run read has
// gone stale, and the work runs once more when the run ends, from the state
// of that moment. A run stops when asked: its job asks often whether to stop,
// and the builders it calls ask as well. What a run makes is handed to the
// window thread whole. Destroying the work stops the run and waits for it;
// nothing it handed over arrives after that. No other place of the windows
// makes a thread.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QThread;

namespace dedidore {

// The thread, the stop and the rerun of BackgroundWork, whatever it makes.
class BackgroundWorkBase : public QObject {
public:
    ~BackgroundWorkBase() override;
    BackgroundWorkBase(const BackgroundWorkBase&) = delete;
    BackgroundWorkBase& operator=(const BackgroundWorkBase&) = delete;

    // Starts a run; while one is on, marks the work to run once more after
    // it (however many starts come meanwhile).
    void start();
    // Asks the run to stop and drops the run marked to follow; returns at
    // once. A later start runs again.
    void requestStop();
    // From the start of a run until the window thread has taken all it
    // handed over.
    bool isRunning() const { return thread_ != nullptr; }
    // While a run's thread is at work: false once it ended, even before the
    // window thread has taken what it handed over.
    bool isWorking() const;
    // Work that nobody waits for (a cache filled ahead of need) runs at the
    // lowest priority, and so do the threads its runs make: it takes only
    // what the window and the user's other programs leave. Other work runs
    // just below the window.
    void setLowestPriority() { lowest_ = true; }

protected:
    // One run, on its own thread; it asks stopRequested often.
    using Run = std::function<void(const std::function<bool()>& stopRequested)>;
    // prepare makes each run on the window thread as the run begins; an
    // empty Run means there is nothing to do.
    BackgroundWorkBase(std::function<Run()> prepare, QObject* parent);
    // Runs apply on the window thread, unless the work is gone by then.
    // Called from the run's thread.
    void handOver(std::function<void()> apply);

private:
    void runEnded();

    std::function<Run()> prepare_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stopping_ = false; // read by the run's thread
    bool again_ = false;
    bool lowest_ = false;
};

template <typename Result> class BackgroundWork final : public BackgroundWorkBase {
public:
    using HandOver = std::function<void(Result)>;
    // What one run does, on its own thread: it asks stopRequested between
    // steps, and hands each result it makes to handOver (a run may make
    // several, such as one for each folder, or none, when it was stopped).
    using Job =
        std::function<void(const std::function<bool()>& stopRequested, const HandOver& handOver)>;

    // prepare runs on the window thread as each run begins and makes its job
    // from the state of that moment (an empty job: nothing to do). take runs
    // on the window thread with each result, in the order they were made.
    BackgroundWork(std::function<Job()> prepare, HandOver take, QObject* parent = nullptr)
        : BackgroundWorkBase(
              [this, prepare = std::move(prepare),
               take = std::make_shared<const HandOver>(std::move(take))]() -> Run {
                  Job job = prepare();
                  if (!job) {
                      return {};
                  }
                  return [this, job = std::move(job),
                          take](const std::function<bool()>& stopRequested) {
                      job(stopRequested, [this, take](Result result) {
                          // Shared, so the result is moved, never copied, on
                          // its way to the window thread.
                          auto held = std::make_shared<Result>(std::move(result));
                          handOver([take, held] { (*take)(std::move(*held)); });
                      });
                  };
              },
              parent) {}
};

} // namespace dedidore
