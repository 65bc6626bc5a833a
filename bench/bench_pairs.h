#pragma once

#include <string>
#include <vector>

namespace dedidore::bench {

// One row of the table: benchmarks "<key>/ours" and "<key>/baseline".
struct Pair {
    std::string key;
    std::string title;
    double target; // at most this ratio
};

const std::vector<Pair>& pairs();

// Start-up with 100 000 image names listed and a 24-megapixel picture shown;
// prints the peak resident memory and returns the process exit code.
int measurePeakMemory();

// Builds the tag index of 50 databases of 20 000 items; prints its peak
// resident memory beside the size of the files and returns the exit code.
int measureIndexMemory();

// Reads the two real dictionary files when they are there; prints what the
// dictionaries hold and the peak beside the files' size. Returns the exit code.
int measureDictionaryMemory();

} // namespace dedidore::bench
