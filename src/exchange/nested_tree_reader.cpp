// Maps of maps (nested YAML, JSON with Chinese keys): a category for every
// map or list, named by the keys leading to it joined with "-"; in it a leaf
// "label: prompt" is "prompt，label" and a listed prompt is itself.
#include "exchange/file_text.h"
#include "exchange/format_readers.h"

namespace dedidore {

namespace {

class NestedWalk {
public:
    NestedWalk(CollectionBuilder& builder, std::string_view title)
        : builder_(builder), title_(title) {}

    // The entries of a map reached by path ("" at the top).
    void walkMap(const TreeNode& map, const std::string& path) {
        std::size_t category = CollectionBuilder::kNoCategory;
        bool made = false;
        for (const auto& [key, value] : map.entries) {
            if (value.kind == TreeNode::Kind::Map || value.kind == TreeNode::Kind::Sequence) {
                const std::string inner = path.empty() ? key : path + "-" + key;
                if (value.kind == TreeNode::Kind::Map) {
                    // A map that only groups others is no category; an empty
                    // one is an empty category.
                    if (value.entries.empty()) {
                        builder_.category(gbkOf(inner), value.line);
                    }
                    walkMap(value, inner);
                } else {
                    walkList(value, builder_.category(gbkOf(inner), value.line), inner);
                }
                continue;
            }
            if (!made) {
                category = categoryOf(path, map.line);
                made = true;
            }
            if (value.kind == TreeNode::Kind::Null) {
                builder_.addItem(category, gbkOf(key), value.line);
            } else {
                builder_.addTag(category, gbkOf(value.text), gbkOf(key), value.line);
            }
            builder_.stopped();
        }
    }

    // A list's prompts; maps in it add theirs to the same category, or
    // categories of their own for what they nest.
    void walkList(const TreeNode& list, std::size_t category, const std::string& path) {
        for (const TreeNode& item : list.items) {
            switch (item.kind) {
            case TreeNode::Kind::Scalar:
                builder_.addItem(category, gbkOf(item.text), item.line);
                break;
            case TreeNode::Kind::Sequence:
                walkList(item, category, path);
                break;
            case TreeNode::Kind::Map:
                walkMap(item, path);
                break;
            case TreeNode::Kind::Null:
                break;
            }
            builder_.stopped();
        }
    }

    std::size_t categoryOf(const std::string& path, std::size_t line) {
        return path.empty() ? builder_.category(title_, line)
                            : builder_.category(gbkOf(path), line);
    }

private:
    CollectionBuilder& builder_;
    std::string_view title_;
};

} // namespace

void readNestedTree(const TreeNode& root, std::string_view title, CollectionBuilder& builder) {
    NestedWalk walk(builder, title);
    if (root.kind == TreeNode::Kind::Map) {
        walk.walkMap(root, "");
    } else if (root.kind == TreeNode::Kind::Sequence) {
        walk.walkList(root, walk.categoryOf("", root.line), "");
    }
}

} // namespace dedidore
