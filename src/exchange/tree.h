// The structure of a YAML or JSON collection file, as the readers of its
// layout walk it: maps keep every entry in file order, a key met twice
// included, so that nothing a file holds is dropped unseen. Its depth is
// bounded when it is built, so walking it recursively is safe.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "text/text.h"

namespace dedidore {

struct TreeEntry;

struct TreeNode {
    enum class Kind { Null, Scalar, Sequence, Map };
    Kind kind = Kind::Null;
    std::string text; // a scalar's text, UTF-8
    std::vector<TreeNode> items;
    std::vector<TreeEntry> entries;
    std::size_t line = 0; // 1-based; 0 when the parser does not tell
};

// A map's entry; a struct rather than a pair, which needs TreeNode complete.
struct TreeEntry {
    std::string key;
    TreeNode value;
};

// Deeper files are refused: no tool's collection nests beyond a few levels.
inline constexpr std::size_t kMaxTreeDepth = 32;

// Builds a tree from a parser's events, checking the depth and noting keys
// that appear twice in one map. Throws TreeError when the file breaks a rule.
class TreeBuilder {
public:
    struct TreeError {
        Text message; // GBK
    };

    // stopRequested (may be empty) is asked every few thousand events; a
    // reading asked to stop throws TreeError with the message that says so.
    TreeBuilder(TextArray& warnings, const std::function<bool()>& stopRequested)
        : warnings_(warnings), stopRequested_(stopRequested) {}

    void startCollection(TreeNode::Kind kind, std::size_t line);
    void endCollection();
    void value(TreeNode::Kind kind, std::string text, std::size_t line);

    bool done() const { return done_; }
    TreeNode& root() { return root_; }

private:
    struct Frame {
        TreeNode node;
        bool hasKey = false;
        std::string key;
        std::size_t keyLine = 0;
        std::unordered_set<std::string> keys; // to tell a key met twice
    };
    void attach(TreeNode&& node);
    void step();

    TextArray& warnings_;
    const std::function<bool()>& stopRequested_;
    std::size_t events_ = 0;
    std::vector<Frame> frames_;
    TreeNode root_;
    bool done_ = false;
};

// The file parsed; error (GBK) set and the tree empty when it is refused.
struct ParsedTree {
    TreeNode root;
    bool empty = true; // no document at all
    Text error;
};
ParsedTree parseYamlTree(const std::string& utf8, TextArray& warnings,
                         const std::function<bool()>& stopRequested);
ParsedTree parseJsonTree(const std::string& utf8, TextArray& warnings,
                         const std::function<bool()>& stopRequested);

} // namespace dedidore
