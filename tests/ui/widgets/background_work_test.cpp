// The background-work helper with jobs that the test holds at a gate: where
// results arrive, how starts during a run are folded into one more run, and
// what a stop and a destruction do to a run that is on, and the priority of
// work nobody waits for.
#include "ui/widgets/background_work.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace dedidore {
namespace {

using Work = BackgroundWork<std::string>;
using Clock = std::chrono::steady_clock;

// Holds a job until the test opens it. A job never waits past a few seconds,
// so a broken helper fails the test rather than hanging it.
class Gate {
public:
    void open() { open_ = true; }
    // True when opened, false when the job was asked to stop first.
    bool pass(const std::function<bool()>& stopRequested) {
        // reached_ is set before the wait so the test can tell when the job is parked here. Both
        // flags are atomic because the job's thread and the test thread use them at the same time.
        reached_ = true;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // Polls every millisecond. A stop request returns false at once, while running past the
        // five seconds falls through to return open_, which is also false.
        while (!open_ && Clock::now() < deadline) {
            if (stopRequested()) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return open_;
    }
    bool reached() const { return reached_; }

private:
    std::atomic<bool> open_ = false;
    std::atomic<bool> reached_ = false;
};

bool onWindowThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// What the runs saw and what the window took.
struct Record {
    std::atomic<int> runs = 0;
    // The run-side fields are atomic because a run writes them off the window thread; taken and
    // its flag are plain, because the test expects them written only on the window thread.
    std::atomic<bool> ranOffTheWindowThread = true;
    std::vector<std::string> taken;
    bool takenOnTheWindowThread = true;
};

// Wraps each prepared job so every run counts itself and notes its thread, and gathers results
// into record. An empty job is passed on unwrapped, so nothing to do still means no run. record is
// captured by reference and must outlive the work; each test declares the work after record, so
// the work is destroyed first.
std::unique_ptr<Work> recordingWork(Record& record, std::function<Work::Job()> prepare) {
    return std::make_unique<Work>(
        [&record, prepare = std::move(prepare)]() -> Work::Job {
            Work::Job job = prepare();
            if (!job) {
                return {};
            }
            return [&record, job](const std::function<bool()>& stopRequested,
                                  const Work::HandOver& handOver) {
                ++record.runs;
                if (onWindowThread()) {
                    record.ranOffTheWindowThread = false;
                }
                job(stopRequested, handOver);
            };
        },
        [&record](std::string result) {
            record.takenOnTheWindowThread = record.takenOnTheWindowThread && onWindowThread();
            record.taken.push_back(std::move(result));
        });
}

bool waitUntilIdle(const BackgroundWorkBase& work) {
    // qWaitFor processes events while it waits, which is what delivers the handed-over results; it
    // gives false after five seconds.
    return QTest::qWaitFor([&] { return !work.isRunning(); }, 5000);
}

TEST(BackgroundWork, ResultsArriveWholeOnTheWindowThreadInTheirOrder) {
    Record record;
    const auto work = recordingWork(record, [] {
        return [](const std::function<bool()>&, const Work::HandOver& handOver) {
            handOver(std::string(100000, 'a')); // a long one, to be moved whole
            handOver("second");
        };
    });
    work->start();
    EXPECT_TRUE(work->isRunning());
    EXPECT_TRUE(record.taken.empty()) << "taken only when the window handles its events";
    ASSERT_TRUE(waitUntilIdle(*work));
    EXPECT_EQ(record.runs, 1);
    EXPECT_TRUE(record.ranOffTheWindowThread);
    EXPECT_TRUE(record.takenOnTheWindowThread);
    // The 100000-character result must arrive intact and before "second", so the order of
    // hand-overs is kept.
    EXPECT_EQ(record.taken, std::vector<std::string>({std::string(100000, 'a'), "second"}));
}

TEST(BackgroundWork, StartsWhileARunIsOnGiveExactlyOneMoreRunFromTheStateOfItsBeginning) {
    Record record;
    Gate gate;
    int windowState = 1; // what a run reads from the window as it begins
    int prepared = 0;
    const auto work = recordingWork(record, [&] {
        ++prepared;
        // state is copied when the job is prepared, so a run reports the window state as it stood
        // at its preparation.
        return [&gate, state = windowState](const std::function<bool()>& stopRequested,
                                            const Work::HandOver& handOver) {
            if (gate.pass(stopRequested)) {
                handOver("state " + std::to_string(state));
            }
        };
    });
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }, 5000));
    windowState = 2;
    work->start();
    work->start();
    // Trace: run one holds at the gate with state 1, and three starts follow, two at state 2 and
    // one at state 3. prepared == 2 shows that those starts fold into a single follow-up prepared
    // once, and its "state 3" shows it read the state when it began, not at the first of those
    // starts.
    windowState = 3;
    work->start();
    gate.open();
    ASSERT_TRUE(waitUntilIdle(*work));
    EXPECT_EQ(record.runs, 2);
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(record.taken, std::vector<std::string>({"state 1", "state 3"}));

    // Idle again, a start is a run of its own.
    work->start();
    ASSERT_TRUE(waitUntilIdle(*work));
    EXPECT_EQ(record.runs, 3);
}

TEST(BackgroundWork, AStopEndsTheRunDropsTheRunToFollowAndALaterStartRunsAgain) {
    Record record;
    Gate gate;
    std::atomic<bool> sawStop = false;
    const auto work = recordingWork(record, [&] {
        return [&](const std::function<bool()>& stopRequested, const Work::HandOver& handOver) {
            if (gate.pass(stopRequested)) {
                handOver("done");
            } else {
                sawStop = true;
            }
        };
    });
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }, 5000));
    work->start(); // marks a run to follow
    // The stop comes after a follow-up is marked: gate.pass sees stopRequested and returns false,
    // and the expected single run shows that the marked follow-up was dropped too.
    work->requestStop();
    ASSERT_TRUE(waitUntilIdle(*work));
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(record.runs, 1);
    EXPECT_TRUE(record.taken.empty());

    gate.open();
    // The gate is now open, so pass returns true at once and the fresh run hands over "done".
    work->start();
    ASSERT_TRUE(waitUntilIdle(*work));
    EXPECT_EQ(record.runs, 2);
    EXPECT_EQ(record.taken, std::vector<std::string>({"done"}));
}

TEST(BackgroundWork, DestroyedWhileARunIsOnItStopsAndWaitsAndNothingArrivesAfter) {
    Record record;
    Gate gate;
    std::atomic<bool> ended = false;
    auto work = recordingWork(record, [&] {
        return [&](const std::function<bool()>& stopRequested, const Work::HandOver& handOver) {
            gate.pass(stopRequested);
            handOver("after the stop");
            ended = true;
        };
    });
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }, 5000));
    const auto asked = Clock::now();
    // Destruction must stop the run and wait for it: ended is already true when reset returns, and
    // the under-five-seconds check tells a stop apart from the gate's own deadline.
    work.reset();
    EXPECT_TRUE(ended) << "the run was waited for";
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5)) << "and it stopped, not timed out";
    // Events are processed and a short wait is given so that any queued result would have arrived;
    // the hand-over made after the stop must still not appear.
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(record.runs, 1);
    EXPECT_TRUE(record.taken.empty());
}

TEST(BackgroundWork, ARunThatFailsOrHasNothingToDoLeavesTheWorkReady) {
    Record record;
    int startsSeen = 0;
    const auto work = recordingWork(record, [&]() -> Work::Job {
        switch (++startsSeen) {
        case 1:
            return {}; // nothing to do: no run at all
        case 2:
            return [](const std::function<bool()>&, const Work::HandOver& handOver) {
                handOver("handed over before it failed");
                // A result handed over before a throw is still taken, and the throw must not leave
                // the work stuck, because the third start is expected to run normally.
                throw std::bad_alloc();
            };
        default:
            return [](const std::function<bool()>&, const Work::HandOver& handOver) {
                handOver("fine");
            };
        }
    });
    work->start();
    // An empty job starts no run, so the work is idle as soon as start returns.
    EXPECT_FALSE(work->isRunning());
    EXPECT_EQ(record.runs, 0);
    work->start();
    ASSERT_TRUE(waitUntilIdle(*work));
    work->start();
    ASSERT_TRUE(waitUntilIdle(*work));
    EXPECT_EQ(record.runs, 2);
    EXPECT_EQ(record.taken, std::vector<std::string>({"handed over before it failed", "fine"}));
}

#ifdef Q_OS_LINUX
// The nice value of the calling thread (per thread on Linux).
int niceOfThisThread() {
    errno = 0;
    // errno is cleared first because -1 is both a valid nice value and getpriority's error return.
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

TEST(BackgroundWork, WorkNobodyWaitsForRunsAtTheLowestPriorityAndSoDoTheThreadsItMakes) {
    const int windowNice = niceOfThisThread();
    // At 19, the lowest priority, both cases would expect the same value and could not be told
    // apart.
    ASSERT_LT(windowNice, 19) << "the tests must run above the lowest priority";
    struct Case {
        const char* name;
        bool lowest;
        int expected;
    };
    const Case cases[] = {
        {"other work: as the window", false, windowNice},
        {"lowest", true, 19},
    };
    for (const Case& c : cases) {
        Record record;
        const auto work = recordingWork(record, [] {
            return [](const std::function<bool()>&, const Work::HandOver& handOver) {
                int ofItsThread = 0;
                // A thread that the job creates takes its creator's nice value on Linux, so it too
                // is expected at the run's priority.
                std::thread made([&] { ofItsThread = niceOfThisThread(); });
                made.join();
                handOver(std::to_string(niceOfThisThread()) + " " + std::to_string(ofItsThread));
            };
        });
        if (c.lowest) {
            work->setLowestPriority();
        }
        work->start();
        ASSERT_TRUE(waitUntilIdle(*work)) << c.name;
        const std::string both = std::to_string(c.expected) + " " + std::to_string(c.expected);
        EXPECT_EQ(record.taken, std::vector<std::string>({both})) << c.name;
    }
    // Setting the lowest priority must affect only the work's threads, not the thread that started
    // it.
    EXPECT_EQ(niceOfThisThread(), windowNice) << "the window's thread keeps its priority";
}
#endif

} // namespace
} // namespace dedidore
