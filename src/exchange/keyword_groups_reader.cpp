// Keyword groups: - {name, groups: [{name, tags: {english: 中文}}]}, each
// group a category "一级-二级". Tags may also be a list of one-entry maps or
// of bare prompts, as hand-edited files have them.
#include "exchange/exchange_messages.h"
#include "exchange/file_text.h"
#include "exchange/format_readers.h"

namespace dedidore {

namespace {

// Scans the entries in file order and returns the first one with the key, so when a key appears
// twice the first one counts; it returns nullptr when the key is absent, and also for a node that
// is not a map, since only maps hold entries.
const TreeNode* entryOf(const TreeNode& map, std::string_view key) {
    for (const auto& [name, value] : map.entries) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

// A name that is missing, null, a list or a map counts as empty.
std::string nameOf(const TreeNode* node) {
    return node != nullptr && node->kind == TreeNode::Kind::Scalar ? node->text : std::string();
}

// A map gives "english: 中文" pairs. A list gives bare prompts, and any map inside it is read as
// pairs in the same category. Lists and nulls nested in a list are passed over, and a tags value
// that is a scalar or null adds nothing.
void addTags(const TreeNode& tags, std::size_t category, CollectionBuilder& builder) {
    if (tags.kind == TreeNode::Kind::Map) {
        for (const auto& [english, chinese] : tags.entries) {
            // A Chinese side that is itself a map or list has no text, so it is added as an empty
            // Chinese side.
            builder.addTag(category, gbkOf(english), gbkOf(chinese.text), chinese.line);
        }
        return;
    }
    if (tags.kind != TreeNode::Kind::Sequence) {
        return;
    }
    for (const TreeNode& tag : tags.items) {
        if (tag.kind == TreeNode::Kind::Scalar) {
            builder.addItem(category, gbkOf(tag.text), tag.line);
        } else if (tag.kind == TreeNode::Kind::Map) {
            addTags(tag, category, builder);
        }
    }
}

} // namespace

// Every top-level item must be a map whose "groups" is a list or null; otherwise the error names
// that item's line and reading ends. A null "groups" has no items, so it adds no category.
void readKeywordGroups(const TreeNode& root, CollectionBuilder& builder, Text& error) {
    for (const TreeNode& top : root.items) {
        const TreeNode* groups = top.kind == TreeNode::Kind::Map ? entryOf(top, "groups") : nullptr;
        if (groups == nullptr ||
            (groups->kind != TreeNode::Kind::Sequence && groups->kind != TreeNode::Kind::Null)) {
            error = keywordGroupsLayoutMessage(top.line);
            return;
        }
        const std::string first = nameOf(entryOf(top, "name"));
        for (const TreeNode& group : groups->items) {
            if (group.kind != TreeNode::Kind::Map) {
                error = keywordGroupsLayoutMessage(group.line);
                return;
            }
            const std::string second = nameOf(entryOf(group, "name"));
            // For example, first "人物" and second "发型" give "人物-发型", and an empty second gives just
            // "人物".
            const std::string name = second.empty() ? first : first + "-" + second;
            // The category is made before its tags are read, so a group with no tags still gives
            // an empty category.
            const std::size_t category = builder.category(gbkOf(name), group.line);
            if (const TreeNode* tags = entryOf(group, "tags")) {
                addTags(*tags, category, builder);
            }
            // Checked once per group, not once per tag.
            if (builder.stopped()) {
                return;
            }
        }
    }
}

} // namespace dedidore
