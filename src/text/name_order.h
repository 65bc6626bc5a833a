// The order in which Windows lists a folder of an NTFS volume, so that folder
// listings on other systems come out the same. NTFS compares names as UTF-16
// code units, each mapped through its upcase table (the simple uppercase
// mapping of the Basic Multilingual Plane) first; surrogate code units are
// not mapped, so characters beyond the BMP sort by their surrogates, after
// U+D7FF and before U+E000.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dedidore {

// Whether the name a (UTF-8) comes before the name b. Names that NTFS holds
// equal, differing only in case, are ordered by their bytes. A byte that
// starts no valid UTF-8 sequence counts as one character of its own, after
// every Unicode character, in the order of the bytes.
bool nameOrderLess(std::string_view a, std::string_view b);

// The positions of names, taken in that order. Each name's sort key is made
// once, so big folders sort in n log n comparisons of plain bytes.
std::vector<std::uint32_t> nameOrder(std::span<const std::string_view> names);

} // namespace dedidore
