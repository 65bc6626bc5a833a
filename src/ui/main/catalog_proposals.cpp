/*
 * Answers the tag-set editor's proposals and tag facts from the catalog the window holds, read
 * through a reference to its shared pointer. propose turns each of the catalog's best matches into
 * a proposal: its names, post count and hint, an alias as the hint when only an alias begins what
 * was typed, and the first holding database with that item's English part, or the dictionary mark
 * with the Danbooru prompt text when no database holds it. describe looks a tag up as written and
 * then unescaped, and collects each database holding it once.
 */
#include "ui/main/catalog_proposals.h"

#include <algorithm>
#include <optional>

#include "search/match.h"
#include "search/tag_catalog.h"
#include "store/danbooru_name.h"
#include "store/english_part.h"

namespace dedidore {

namespace {

constexpr char kDictionaryMark[] = "\xB4\xCA\xB5\xE4"; // "词典"

// A tag as the tag set writes it, with its brackets escaped, as the
// catalog names it: "\(" is "(".
Text unescaped(std::string_view tag) {
    // Example: "a\(b\)" gives "a(b)". A backslash before any other byte is kept as it is.
    Text plain;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const auto byte = static_cast<unsigned char>(tag[i]);
        // A byte of 0x80 or more opens a two-byte character, so its second byte is copied along
        // with it and is never read as a backslash or a bracket. A lead byte at the very end is
        // copied on its own.
        if (byte >= 0x80 && i + 1 < tag.size()) {
            plain.append(tag.substr(i, 2));
            ++i;
        } else if (tag[i] == '\\' && i + 1 < tag.size() &&
                   (tag[i + 1] == '(' || tag[i + 1] == ')' || tag[i + 1] == '[' ||
                    tag[i + 1] == ']')) {
            plain.push_back(tag[++i]);
        } else {
            plain.push_back(tag[i]);
        }
    }
    return plain;
}

// The alias that what was typed begins, when the name and the Chinese name
// do not: typed is folded.
std::optional<Text> aliasBegun(const CatalogEntry& entry, std::string_view typed) {
    // Returns nothing when the English or Chinese name already begins with typed, so the entry's
    // own hint stays. Example: with aliases "lo,comic" and typed "co", "lo" fails and "comic" is
    // returned.
    if (entry.aliases.empty() || folded(entry.english).starts_with(typed) ||
        folded(entry.chinese).starts_with(typed)) {
        return std::nullopt;
    }
    std::string_view aliases = entry.aliases;
    while (!aliases.empty()) {
        // The last alias has no comma after it; find gives npos there, and the min turns that into
        // the end.
        const std::size_t comma = std::min(aliases.find(','), aliases.size());
        const std::string_view alias = aliases.substr(0, comma);
        if (!alias.empty() && folded(alias).starts_with(typed)) {
            return Text(alias);
        }
        // When comma is the end, the min keeps the prefix removed within the view, and the loop
        // ends. Empty aliases between two commas are skipped.
        aliases.remove_prefix(std::min(comma + 1, aliases.size()));
    }
    return std::nullopt;
}

} // namespace

std::vector<TagProposal> CatalogProposals::propose(std::string_view word, std::size_t limit) const {
    std::vector<TagProposal> proposals;
    // The local copy keeps the catalog alive for this call even if the window's member is replaced
    // during it.
    const std::shared_ptr<const TagCatalog> catalog = catalog_;
    if (!catalog) {
        return proposals;
    }
    // aliasBegun compares folded aliases against this, so it is folded once here.
    const Text typed = folded(word);
    for (const auto& match : catalog->search(word, limit, TagCatalog::Scope::Best).best) {
        const CatalogEntry entry = catalog->entry(match.entry);
        TagProposal proposal;
        proposal.english = Text(entry.english);
        proposal.chinese = Text(entry.chinese);
        proposal.postCount = entry.postCount;
        proposal.hint = Text(entry.hint);
        // Found by an alias: the alias says why ("lo" proposes comic_lo).
        if (const auto alias = aliasBegun(entry, typed)) {
            proposal.hint = *alias;
        }
        // Only the first holder is used, even when several databases hold the entry.
        if (!entry.holders.empty()) {
            // As a double-click composes the item: its English part.
            const CatalogHolder& holder = entry.holders.front();
            proposal.source = catalog->databases().databaseName(holder.database);
            proposal.insertText = englishPart(catalog->item(holder));
        } else {
            proposal.source = kDictionaryMark;
            proposal.insertText = promptTextOfDanbooruName(entry.english);
        }
        proposals.push_back(std::move(proposal));
    }
    return proposals;
}

TagFacts CatalogProposals::describe(std::string_view tag) const {
    TagFacts facts;
    const std::shared_ptr<const TagCatalog> catalog = catalog_;
    if (!catalog) {
        return facts;
    }
    // The tag is tried as written first. Only when that fails is the escaped form retried.
    auto found = catalog->find(tag);
    if (!found) {
        found = catalog->find(unescaped(tag));
    }
    if (!found) {
        return facts;
    }
    const CatalogEntry entry = catalog->entry(*found);
    facts.known = true;
    facts.chinese = Text(entry.chinese);
    facts.postCount = entry.postCount;
    facts.typeLabel = Text(tagTypeLabel(entry.type, entry.types));
    // A database holding the entry more than once is listed once, in the order first met.
    for (const CatalogHolder& holder : entry.holders) {
        const Text& name = catalog->databases().databaseName(holder.database);
        if (std::find(facts.databases.begin(), facts.databases.end(), name) ==
            facts.databases.end()) {
            facts.databases.push_back(name);
        }
    }
    return facts;
}

} // namespace dedidore
