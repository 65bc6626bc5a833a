// A process killed in the middle of rewriting a database leaves the file as it
// was before that write or as the write made it, never anything in between.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "store/library_edits.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/file_search.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::putFile;
using test::TempFolder;

const std::string kCategory = gbk(u8"人物");

std::string tagItem(long n) {
    return "tag" + std::to_string(n) + gbk(u8"，标签") + std::to_string(n);
}

// The n-th write of the endless rewrite: remarks, appends and removals in
// turn, so the file neither grows nor shrinks for long.
void rewrite(LibraryEditor& editor, const std::string& db, long n) {
    switch (n % 3) {
    case 0:
        editor.writeRemark(db, tagItem(n % 50), gbk(u8"备注") + std::to_string(n));
        break;
    case 1:
        editor.appendTags(db, kCategory, tagItem(n));
        break;
    default:
        editor.removeTag(db, kCategory, tagItem(n - 31));
        break;
    }
}

// A database of about 200 KB, so that a write takes long enough to be hit.
std::string startingDatabase() {
    std::string content = gbk(u8"[其他]\r\n所有分类=人物；服装；\r\n[tag集]\r\n人物=");
    for (int i = 0; i < 30; ++i) {
        content += tagItem(-1 - i) + gbk(u8"；");
    }
    content += gbk(u8"\r\n[备注]\r\n");
    for (int i = 0; i < 4000; ++i) {
        content += "old" + std::to_string(i) + gbk(u8"，旧=一条很长的备注，") +
                   std::string(20, 'x') + "\r\n";
    }
    return content;
}

// Shared with the child: the number of the write it has begun.
struct Progress {
    std::atomic<long> started;
};

std::chrono::microseconds microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::microseconds>(d);
}

TEST(CrashSafety, AKilledRewriteLeavesTheFileBeforeOrAfterTheInterruptedWrite) {
    TempFolder dir;
    TempFolder referenceDir; // the same writes, never interrupted
    const std::string name = gbk(u8"动物.ini");
    const TagDatabase db(dir.path(), name);
    const TagDatabase reference(referenceDir.path(), name);
    LibraryEditor editor(dir.path());
    LibraryEditor referenceEditor(referenceDir.path());
    putFile(db.path(), startingDatabase());
    putFile(reference.path(), startingDatabase());

    void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* progress = new (shared) Progress{};

    // How long one write takes on this machine, in this build: a slow disk's
    // flush can make it a hundred times longer than here.
    const auto timed = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        editor.writeRemark(name, "timing", std::to_string(i));
    }
    const auto writeTime = std::max(microseconds((std::chrono::steady_clock::now() - timed) / 3),
                                    std::chrono::microseconds(1));
    putFile(db.path(), startingDatabase());

    // The child rests one write's time after each write, as a person does
    // between edits, so that kills land between writes as often as during
    // them however slowly this machine writes. They are spread over about
    // three writes and rests.
    const auto rest = writeTime;
    constexpr int kKills = 200;
    constexpr int kKillsBeforeWidening = 20;
    const auto budget = std::chrono::seconds(120);
    const unsigned seed = 20240607;
    std::mt19937 random(seed);
    long delayBound = 6 * writeTime.count();
    const long widest = 64 * delayBound;
    long next = 0;          // the first write the next child makes
    long referenceDone = 0; // writes applied to the reference
    std::string current = fileBytes(db.path());
    int landed = 0;
    int leftBefore = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::steady_clock::now() - start;
    };

    // A busy machine can start the child late; the spread of the kills then
    // widens until kills have come after writes too. The loop ends early on a
    // machine so slow that the kills would outlast the test's time.
    int kill = 0;
    for (; kill < kKills || ((landed == 0 || leftBefore == 0) && kill < 3 * kKills); ++kill) {
        if (kill >= kKillsBeforeWidening && elapsed() > budget) {
            break;
        }
        if (kill >= kKillsBeforeWidening && landed == 0) {
            delayBound = std::min(delayBound * 2, widest);
        }
        std::uniform_int_distribution<long> delayMicroseconds(0, delayBound);
        progress->started = next;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (long n = next;; ++n) {
                progress->started = n;
                rewrite(editor, name, n);
                std::this_thread::sleep_for(rest);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // The file is the reference after write k - 1 or after write k.
        const long k = progress->started;
        std::string before = current;
        if (referenceDone < k) {
            while (referenceDone < k) {
                rewrite(referenceEditor, name, referenceDone++);
            }
            before = fileBytes(reference.path());
        }
        rewrite(referenceEditor, name, referenceDone++);
        const std::string after = fileBytes(reference.path());

        current = fileBytes(db.path());
        if (current == after) {
            ++landed;
            next = k + 1;
        } else {
            ASSERT_EQ(current, before) << "torn by the kill during write " << k << " (kill " << kill
                                       << ", seed " << seed << ")";
            ++leftBefore;
            // The interrupted write is made again by the next child.
            putFile(reference.path(), before);
            referenceDone = k;
            next = k;
        }

        // Temporary files of killed writes may stay, but never as databases.
        FileSearch search;
        EXPECT_EQ(findFile(dir.file("*.ini"), SearchFilter::Files, search), name);
        EXPECT_EQ(findFile({}, SearchFilter::Files, search), "");
    }

    EXPECT_GT(landed, 0) << "no kill came after a finished write";
    EXPECT_GT(leftBefore, 0) << "no kill came during a write";
    const TextArray tags = db.readTags(kCategory);
    EXPECT_FALSE(tags.empty());
    int leftovers = 0;
    FileSearch search;
    for (Text found = findFile(dir.file("*"), SearchFilter::Files, search); !found.empty();
         found = findFile({}, SearchFilter::Files, search)) {
        leftovers += found != name;
    }
    const double seconds = std::chrono::duration<double>(elapsed()).count();
    std::printf("%d kills in %.1f s over %ld writes of %.1f ms: %d after the interrupted write, "
                "%d before it; %d temporary files left behind\n",
                kill, seconds, next, static_cast<double>(writeTime.count()) / 1000, landed,
                leftBefore, leftovers);
    ::munmap(shared, sizeof(Progress));
}

} // namespace
} // namespace dedidore
