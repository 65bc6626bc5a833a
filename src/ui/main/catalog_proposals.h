// The tag-set editor's proposals and tag facts, answered from the tag
// catalog the window holds: the one it has at the moment of asking, so a
// catalog that arrives later is used from the next keystroke on.
#pragma once

#include <memory>

#include "ui/main/tag_proposals.h"

namespace dedidore {

class TagCatalog;

class CatalogProposals final : public TagProposalSource {
public:
    // catalog is the window's member; it outlives this source.
    explicit CatalogProposals(const std::shared_ptr<const TagCatalog>& catalog)
        : catalog_(catalog) {}

    std::vector<TagProposal> propose(std::string_view word, std::size_t limit) const override;
    TagFacts describe(std::string_view tag) const override;

private:
    const std::shared_ptr<const TagCatalog>& catalog_;
};

} // namespace dedidore
