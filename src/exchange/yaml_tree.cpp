// YAML through yaml-cpp's events rather than its node tree: the tree it
// builds keeps one value of a key met twice without a word, and a deep file
// would be walked as deep as it goes.
#include <sstream>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include "exchange/exchange_messages.h"
#include "exchange/tree.h"

namespace dedidore {

namespace {

std::size_t lineOf(const YAML::Mark& mark) {
    return mark.line >= 0 ? static_cast<std::size_t>(mark.line) + 1 : 0;
}

class TreeEvents : public YAML::EventHandler {
public:
    explicit TreeEvents(TreeBuilder& builder) : builder_(builder) {}

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override {
        builder_.value(TreeNode::Kind::Null, {}, lineOf(mark));
    }
    // Not followed: a file of aliases of aliases would grow without end.
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
        builder_.value(TreeNode::Kind::Null, {}, lineOf(mark));
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                  const std::string& value) override {
        builder_.value(TreeNode::Kind::Scalar, value, lineOf(mark));
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        builder_.startCollection(TreeNode::Kind::Sequence, lineOf(mark));
    }
    void OnSequenceEnd() override { builder_.endCollection(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {
        builder_.startCollection(TreeNode::Kind::Map, lineOf(mark));
    }
    void OnMapEnd() override { builder_.endCollection(); }

private:
    TreeBuilder& builder_;
};

} // namespace

ParsedTree parseYamlTree(const std::string& utf8, TextArray& warnings,
                         const std::function<bool()>& stopRequested) {
    ParsedTree parsed;
    TreeBuilder builder(warnings, stopRequested);
    TreeEvents events(builder);
    try {
        std::istringstream in(utf8);
        YAML::Parser parser(in);
        parser.HandleNextDocument(events);
    } catch (const TreeBuilder::TreeError& error) {
        parsed.error = error.message;
        return parsed;
    } catch (const YAML::Exception& error) {
        parsed.error = yamlErrorMessage(lineOf(error.mark));
        return parsed;
    } catch (const std::exception&) {
        parsed.error = yamlErrorMessage(0);
        return parsed;
    }
    if (builder.done()) {
        parsed.root = std::move(builder.root());
        parsed.empty = false;
    }
    return parsed;
}

} // namespace dedidore
