/*
 * Keeps a few byte buffers between edits. take lends the best-fitting one, emptied but with its
 * capacity kept, and giveBack returns it.
 */
#include "store/library_buffers.h"

#include <algorithm>
#include <utility>

namespace dedidore {

Bytes BufferPool::take(std::size_t expected) {
    if (buffers_.empty()) {
        return {};
    }
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < buffers_.size(); ++i) {
        const std::size_t size = buffers_[i].capacity();
        const std::size_t best = buffers_[chosen].capacity();
        // With expected 10 and capacities 8, 20 and 12, the choice is 12; with 4, 8 and 6, none
        // fits, so the choice is 8, the largest.
        if (size >= expected ? best < expected || size < best : best < expected && size > best) {
            chosen = i;
        }
    }
    Bytes buffer = std::move(buffers_[chosen]);
    buffers_.erase(buffers_.begin() + static_cast<std::ptrdiff_t>(chosen));
    buffer.clear();
    return buffer;
}

void BufferPool::giveBack(Bytes buffer) {
    if (buffers_.size() < kKept) {
        buffers_.push_back(std::move(buffer));
        return;
    }
    const auto smallest =
        std::min_element(buffers_.begin(), buffers_.end(), [](const Bytes& a, const Bytes& b) {
            return a.capacity() < b.capacity();
        });
    // A returned buffer smaller than every kept one is dropped.
    if (smallest->capacity() < buffer.capacity()) {
        *smallest = std::move(buffer);
    }
}

} // namespace dedidore
