// Entries that are not regular files: named pipes, links to them, devices and
// sockets. Opening a pipe for reading waits for a writer, so a test that puts
// one where the program reads runs under a watchdog.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dedidore::test {

// Each makes its entry at a GBK path and throws when it cannot.
void makeFifo(const std::string& gbkPath);
void makeSocket(const std::string& gbkPath);
void makeSymlink(const std::string& nativeTarget, const std::string& gbkPath);

// The type bits of the entry itself (a link is a link), 0 when it is missing.
unsigned entryType(const std::string& gbkPath);

// Once its time is up, opens each pipe for writing and closes it again, over
// and over until it is destroyed: a reader stuck on one gets end of file, and
// the test fails on fired() instead of hanging until CTest gives up.
class FifoWatchdog {
public:
    FifoWatchdog(std::vector<std::string> gbkPaths, std::chrono::seconds limit);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool fired() const { return fired_; }

private:
    void watch(std::chrono::seconds limit);

    std::vector<std::string> nativePaths_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::atomic<bool> fired_ = false;
    std::thread thread_;
};

} // namespace dedidore::test
