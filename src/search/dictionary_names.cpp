/*
 * Maps a tag name to the Chinese name the loaded dictionaries give it, through an open-addressed
 * table built once, at the first chineseOf call. make loads any dictionaries not loaded yet, keeps
 * each entry with a Chinese name in named_, and records its hash and index in slots_. chineseOf
 * then probes slots_ linearly from the hash. Underscores and blanks count as the same character in
 * both the hash and the comparison, so both spellings land in one probe chain.
 */
#include "search/dictionary_names.h"

#include <bit>

#include "search/tag_dictionary.h"

namespace dedidore {

namespace {

char spelled(char c) {
    return c == '_' ? ' ' : c;
}

// FNV-1a over the name with its underscores read as blanks; the upper half
// is what the table keeps.
std::uint32_t hashOf(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(spelled(c))) * 1099511628211ull;
    }
    return static_cast<std::uint32_t>(hash >> 32);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (spelled(a[i]) != spelled(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

DictionaryNames::DictionaryNames(Text runDirectory, std::vector<LoadedDictionary> loaded)
    : runDirectory_(std::move(runDirectory)), loaded_(std::move(loaded)) {}

std::string_view DictionaryNames::chineseOf(std::string_view name,
                                            const std::function<bool()>& stopRequested) {
    if (!made_) {
        make(stopRequested);
    }
    // No table exists when the dictionaries hold no entries, or too many to index.
    if (slots_.empty()) {
        return {};
    }
    // slots_ has a power-of-two size, so masking wraps the probe. A free slot ends it, and since
    // the table is at most half full there is always one.
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t hash = hashOf(name);
    for (std::size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint64_t held = slots_[slot];
        if ((held >> 32) == hash) {
            const Named& named = named_[(held & 0xFFFFFFFFu) - 1];
            if (sameName(named.name, name)) {
                return named.chinese;
            }
        }
    }
    return {};
}

void DictionaryNames::make(const std::function<bool()>& stopRequested) {
    // This is set before anything can fail, so a make that finds nothing is not tried again at
    // every lookup.
    made_ = true;
    // The ones loaded already are taken over; any not loaded yet are read.
    if (auto current = loadDictionaries(runDirectory_, loaded_, stopRequested)) {
        loaded_ = std::move(*current);
    }
    std::size_t count = 0;
    for (const LoadedDictionary& loaded : loaded_) {
        if (loaded.dictionary) {
            count += loaded.dictionary->entries.size();
        }
    }
    // The index + 1 must fit in the low 32 bits of a slot.
    if (count == 0 || count >= 0xFFFFFFFFu) {
        return;
    }
    // At most half full, so a miss ends soon.
    slots_.assign(std::bit_ceil(count * 2), 0);
    named_.reserve(count);
    const std::size_t mask = slots_.size() - 1;
    for (const LoadedDictionary& loaded : loaded_) {
        if (!loaded.dictionary) {
            continue;
        }
        const TagDictionary& dictionary = *loaded.dictionary;
        for (const DictionaryEntry& entry : dictionary.entries) {
            const std::string_view chinese = dictionary.chinese(entry);
            if (chinese.empty()) {
                continue;
            }
            const std::string_view name = dictionary.name(entry);
            const std::uint32_t hash = hashOf(name);
            std::size_t slot = hash & mask;
            bool known = false; // the first list wins
            // Probing stops at a matching name, or at the first free slot, which is where a new
            // name goes.
            for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
                const std::uint64_t held = slots_[slot];
                if ((held >> 32) == hash && sameName(named_[(held & 0xFFFFFFFFu) - 1].name, name)) {
                    known = true;
                    break;
                }
            }
            if (!known) {
                named_.push_back({name, chinese});
                slots_[slot] = (std::uint64_t{hash} << 32) | named_.size();
            }
        }
    }
}

} // namespace dedidore
