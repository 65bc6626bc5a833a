/*
 * Builds a TreeNode from parser events. startCollection and endCollection bracket a map or a list,
 * and value gives a scalar or a null. Open collections sit on a stack of frames. A finished node
 * is attached to the innermost open frame, or becomes the root when none is open. Inside a map,
 * the nodes attached take turns as key and value, so the parser must send a key before each value.
 */
#include "exchange/tree.h"

#include "exchange/exchange_messages.h"
#include "exchange/file_text.h"

namespace dedidore {

void TreeBuilder::step() {
    // Collection starts and values are counted, but ends are not; every 4096th one asks whether to
    // stop.
    constexpr std::size_t kAskEvery = 4096;
    if (++events_ % kAskEvery == 0 && stopRequested_ && stopRequested_()) {
        throw TreeError{kStoppedMessage};
    }
}

void TreeBuilder::startCollection(TreeNode::Kind kind, std::size_t line) {
    step();
    // A root with 31 levels nested inside it opens the 32nd frame; opening one more throws.
    if (frames_.size() >= kMaxTreeDepth) {
        throw TreeError{tooDeepMessage(line, kMaxTreeDepth)};
    }
    Frame frame;
    frame.node.kind = kind;
    frame.node.line = line;
    frames_.push_back(std::move(frame));
}

void TreeBuilder::endCollection() {
    // The node is moved out before the pop, which would destroy it.
    TreeNode node = std::move(frames_.back().node);
    frames_.pop_back();
    attach(std::move(node));
}

void TreeBuilder::value(TreeNode::Kind kind, std::string text, std::size_t line) {
    step();
    TreeNode node;
    node.kind = kind;
    node.text = std::move(text);
    node.line = line;
    attach(std::move(node));
}

void TreeBuilder::attach(TreeNode&& node) {
    if (frames_.empty()) {
        root_ = std::move(node);
        done_ = true;
        return;
    }
    Frame& frame = frames_.back();
    if (frame.node.kind == TreeNode::Kind::Sequence) {
        frame.node.items.push_back(std::move(node));
        return;
    }
    // A scalar or null is taken as the key; a null key keeps the empty text it was given. A list
    // or map in a key's place is refused.
    if (!frame.hasKey) {
        if (node.kind == TreeNode::Kind::Sequence || node.kind == TreeNode::Kind::Map) {
            throw TreeError{keyNotTextMessage(node.line)};
        }
        frame.hasKey = true;
        frame.key = std::move(node.text);
        frame.keyLine = node.line;
        return;
    }
    // A repeated key is warned of at the key's own line, and its entry is still kept.
    if (!frame.keys.insert(frame.key).second) {
        warnings_.push_back(duplicateKeyMessage(frame.keyLine, gbkOf(frame.key)));
    }
    frame.node.entries.push_back({std::move(frame.key), std::move(node)});
    // Clearing the moved-from key leaves the frame ready for the next key.
    frame.key.clear();
    frame.hasKey = false;
}

} // namespace dedidore
