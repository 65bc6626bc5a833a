// Buffers as large as a database, lent to one edit and kept for the next:
// new memory of that size costs a page fault every 4 KB, which on a large
// database took longer than the edit itself.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "text/files.h"

namespace dedidore {

class BufferPool {
public:
    // The smallest kept buffer that holds expected bytes, else the largest,
    // which then grows; empty.
    Bytes take(std::size_t expected);
    // Keeps the buffer for a later edit, or the largest ones when too many are kept.
    void giveBack(Bytes buffer);

    // Asks for the largest: a file's size is known once it is read.
    static constexpr std::size_t kWholeFile = static_cast<std::size_t>(-1);

private:
    static constexpr std::size_t kKept = 5; // the most one edit uses
    std::vector<Bytes> buffers_;
};

// A buffer lent for one scope.
class LentBuffer {
public:
    LentBuffer(BufferPool& pool, std::size_t expected) : bytes(pool.take(expected)), pool_(pool) {}
    ~LentBuffer() { pool_.giveBack(std::move(bytes)); }
    LentBuffer(const LentBuffer&) = delete;
    LentBuffer& operator=(const LentBuffer&) = delete;

    Bytes bytes;

private:
    BufferPool& pool_;
};

} // namespace dedidore
