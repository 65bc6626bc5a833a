// What the tag-set editor asks about tags while the user types and hovers:
// proposals for the word being typed and the facts about a tag. The window
// owns the source (the catalog of the databases and the dictionaries); tests
// give a fake one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace dedidore {

struct TagProposal {
    Text english;
    Text chinese;
    std::uint32_t postCount = 0;
    Text source;     // the database list name, or "词典" (GBK)
    Text hint;       // shown dimmed, may be empty
    Text insertText; // exactly what goes into the tag set
};

struct TagFacts {
    bool known = false;
    Text chinese;
    std::uint32_t postCount = 0;
    Text typeLabel;
    TextArray databases; // the list names of the databases that hold it
};

class TagProposalSource {
public:
    virtual ~TagProposalSource() = default;
    // The best proposals for word, at most limit of them, best first.
    virtual std::vector<TagProposal> propose(std::string_view word, std::size_t limit) const = 0;
    // tag as written in the tag set, brackets and weight stripped.
    virtual TagFacts describe(std::string_view tag) const = 0;
};

} // namespace dedidore
