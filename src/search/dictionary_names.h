// The Chinese names the loaded tag dictionaries give, looked up by a tag
// name as a tag list writes it: what an import of such a list asks for each
// of its rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "search/tag_dictionaries.h"
#include "text/text.h"

namespace dedidore {

// By name as the files write it, blanks and underscores alike ("long_hair"
// finds "long hair" too; of two such spellings the first listed wins). Made
// for one reading's thread: the
// dictionaries are shared and never changed, and the table is made there,
// at the first name asked, the dictionaries not loaded yet read then.
class DictionaryNames {
public:
    DictionaryNames(Text runDirectory, std::vector<LoadedDictionary> loaded);

    // Empty when no dictionary knows the name; a view into the
    // dictionaries, valid while this lives.
    std::string_view chineseOf(std::string_view name, const std::function<bool()>& stopRequested);

private:
    void make(const std::function<bool()>& stopRequested);

    Text runDirectory_;
    std::vector<LoadedDictionary> loaded_;
    bool made_ = false;
    // An open-addressed table rather than a node per name: a tag list asks
    // for each of its 140 000 names, and the table is made at every import.
    struct Named {
        std::string_view name; // into loaded_
        std::string_view chinese;
    };
    std::vector<Named> named_;
    // A name's hash in the upper half, its index in named_ + 1 below; 0 free.
    std::vector<std::uint64_t> slots_;
};

} // namespace dedidore
