// The scan shared by the tag index and the tag catalog: texts folded as
// match.h folds them, each between two zero bytes, searched for a query in
// one pass over the buffer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "search/match.h"

namespace dedidore {

// Ranks every item whose texts in buffer hold the query. Item n's texts
// begin at starts[n]; buffer[0] is a zero byte. A match at place p gives the
// rank firstRank + p * placeStep, kept when it is lower than the item's.
void scanTexts(std::string_view buffer, const std::vector<std::uint32_t>& starts,
               std::string_view query, std::uint8_t firstRank, std::uint8_t placeStep,
               std::vector<std::uint8_t>& ranks);

} // namespace dedidore
