#pragma once

#include <string>
#include <vector>

namespace dedidore::bench {

// The folder of the real tag dictionaries: $DEDIDORE_DICTIONARIES, else
// ../shared/dictionaries beside the project.
std::string dictionaryFolder();
// The bytes of danbooru.csv and danbooru.zh_CN.csv there, read once; empty
// when one is missing.
const std::vector<std::string>& dictionaryFiles();

} // namespace dedidore::bench
