/*
 * Makes pipes, sockets and links at GBK paths through their native paths, throws a runtime_error
 * when the system call fails, and reports an entry's own type bits without following a link.
 * FifoWatchdog starts its thread last in the constructor. The thread waits on stopped_ under
 * mutex_ until the limit passes or the destructor sets stop_. If the limit passes first, it sets
 * fired_ and opens each pipe for writing every 20 ms until stopped. The destructor sets stop_
 * under the lock before notifying, so the waiting thread sees it, then joins.
 */
#include "special_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace dedidore::test {

void makeFifo(const std::string& gbkPath) {
    if (::mkfifo(nativePath(gbkPath).c_str(), 0644) != 0) {
        throw std::runtime_error("mkfifo failed: " + gbkPath);
    }
}

void makeSocket(const std::string& gbkPath) {
    const std::string native = nativePath(gbkPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name and its terminating zero are copied next, so a name as long as sun_path is refused
    // too.
    if (native.size() >= sizeof address.sun_path) {
        throw std::runtime_error("socket path too long: " + native);
    }
    std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The bound name stays in the folder after the socket is closed.
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // The descriptor is closed whether bind succeeded or not, and only then is the failure thrown,
    // so no descriptor is left open.
    if (fd >= 0) {
        ::close(fd);
    }
    if (!bound) {
        throw std::runtime_error("cannot bind a socket at " + native);
    }
}

void makeSymlink(const std::string& nativeTarget, const std::string& gbkPath) {
    if (::symlink(nativeTarget.c_str(), nativePath(gbkPath).c_str()) != 0) {
        throw std::runtime_error("symlink failed: " + gbkPath);
    }
}

unsigned entryType(const std::string& gbkPath) {
    struct stat info {};
    if (::lstat(nativePath(gbkPath).c_str(), &info) != 0) {
        // A missing or unreadable entry gives 0, which equals no S_IF type.
        return 0;
    }
    return info.st_mode & S_IFMT;
}

FifoWatchdog::FifoWatchdog(std::vector<std::string> gbkPaths, std::chrono::seconds limit) {
    for (const std::string& path : gbkPaths) {
        nativePaths_.push_back(nativePath(path));
    }
    // thread_ is the last member, so nativePaths_ and the lock state are ready before watch reads
    // them.
    thread_ = std::thread([this, limit] { watch(limit); });
}

FifoWatchdog::~FifoWatchdog() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    thread_.join();
}

void FifoWatchdog::watch(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    // True only when stop_ was set before the limit ran out; then nothing is opened and fired_
    // stays false.
    if (stopped_.wait_for(lock, limit, [this] { return stop_; })) {
        return;
    }
    fired_ = true;
    do {
        // Without O_NONBLOCK this open would itself wait for a reader.
        for (const std::string& path : nativePaths_) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // A failed open means no reader has the pipe open at that moment, so it is skipped and
            // tried again next round.
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } while (!stopped_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; }));
}

} // namespace dedidore::test
