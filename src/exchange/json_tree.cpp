// JSON through nlohmann's event parser, which keeps its own stack instead of
// recursing: a file of many thousand "[" is refused at the depth limit
// instead of overflowing the stack, and a key met twice is noted rather than
// silently replaced.
#include <iterator>
#include <nlohmann/json.hpp>

#include "exchange/exchange_messages.h"
#include "exchange/tree.h"

namespace dedidore {

namespace {

using Json = nlohmann::json;

// The text as the parser reads it, one character after another, counting the
// lines passed: the events then know the line they were met on, which the
// parser itself does not tell.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Every copy shares one counter through the pointer, so copies the parser makes all advance
    // the same line.
    CountingIterator(const char* at, std::size_t* line) : at_(at), line_(line) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        // The line moves on as a line feed is passed, so events raised after it carry the next
        // line.
        if (*at_ == '\n') {
            ++*line_;
        }
        ++at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    // Only positions are compared, which is how the parser finds the end iterator.
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    std::size_t* line_;
};

// Turns each parser event into one TreeBuilder call tagged with the current line; a false return
// makes sax_parse stop at once.
class TreeEvents : public nlohmann::json_sax<Json> {
public:
    TreeEvents(TreeBuilder& builder, const std::size_t& line) : builder_(builder), line_(line) {}

    bool null() override { return value(TreeNode::Kind::Null, {}); }
    bool boolean(bool value_) override {
        return value(TreeNode::Kind::Scalar, value_ ? "true" : "false");
    }
    bool number_integer(number_integer_t number) override {
        return value(TreeNode::Kind::Scalar, std::to_string(number));
    }
    bool number_unsigned(number_unsigned_t number) override {
        return value(TreeNode::Kind::Scalar, std::to_string(number));
    }
    // A float keeps the text it was written as, so 1.50 stays "1.50" rather than being printed
    // again from the number.
    bool number_float(number_float_t, const string_t& text) override {
        return value(TreeNode::Kind::Scalar, text);
    }
    bool string(string_t& text) override { return value(TreeNode::Kind::Scalar, std::move(text)); }
    bool binary(binary_t&) override { return value(TreeNode::Kind::Null, {}); }
    bool start_object(std::size_t) override { return start(TreeNode::Kind::Map); }
    // A key goes to the builder as a scalar, like any value, ahead of the events of its value.
    bool key(string_t& text) override { return value(TreeNode::Kind::Scalar, std::move(text)); }
    bool end_object() override { return end(); }
    bool start_array(std::size_t) override { return start(TreeNode::Kind::Sequence); }
    bool end_array() override { return end(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        // Only the position is kept; parseJsonTree turns it into a line with lineAt.
        errorPosition_ = position;
        return false;
    }

    const Text& refusal() const { return refusal_; }
    std::size_t errorPosition() const { return errorPosition_; }

private:
    // A TreeError from the builder, such as the depth limit, becomes a stored refusal and a false
    // that ends the parse; other exceptions reach the catch around sax_parse.
    template <typename Step> bool guarded(Step step) {
        try {
            step();
            return true;
        } catch (const TreeBuilder::TreeError& error) {
            refusal_ = error.message;
            return false;
        }
    }
    bool value(TreeNode::Kind kind, std::string text) {
        return guarded([&] { builder_.value(kind, std::move(text), line_); });
    }
    bool start(TreeNode::Kind kind) {
        return guarded([&] { builder_.startCollection(kind, line_); });
    }
    bool end() {
        return guarded([&] { builder_.endCollection(); });
    }

    TreeBuilder& builder_;
    // The same line parseJsonTree's iterators advance, read at each event.
    const std::size_t& line_; // where the parser is
    Text refusal_;
    std::size_t errorPosition_ = 0;
};

// The 1-based line of a byte offset: one plus the line feeds before it; an offset past the end
// counts the whole text.
std::size_t lineAt(const std::string& text, std::size_t position) {
    const std::size_t end = std::min(position, text.size());
    std::size_t line = 1;
    for (std::size_t at = 0; at < end; ++at) {
        line += text[at] == '\n' ? 1 : 0;
    }
    return line;
}

} // namespace

ParsedTree parseJsonTree(const std::string& utf8, TextArray& warnings,
                         const std::function<bool()>& stopRequested) {
    ParsedTree parsed;
    TreeBuilder builder(warnings, stopRequested);
    std::size_t line = 1;
    TreeEvents events(builder, line);
    bool read = false;
    try {
        // False when a handler returned false or the parser met a syntax error.
        read = Json::sax_parse(CountingIterator(utf8.data(), &line),
                               CountingIterator(utf8.data() + utf8.size(), &line), &events);
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) {
        // The builder's own message is preferred, since it says why the tree was refused.
        if (!events.refusal().empty()) {
            parsed.error = events.refusal();
        } else {
            // The parser reports the position just past the offending byte.
            const std::size_t position = events.errorPosition();
            // An error reported at position 10 is looked up at byte 9, the offending byte itself.
            parsed.error = jsonErrorMessage(lineAt(utf8, position > 0 ? position - 1 : 0));
        }
        return parsed;
    }
    // Only a finished builder gives up its root; otherwise parsed goes back as it was constructed,
    // with no error set.
    if (builder.done()) {
        parsed.root = std::move(builder.root());
        parsed.empty = false;
    }
    return parsed;
}

} // namespace dedidore
