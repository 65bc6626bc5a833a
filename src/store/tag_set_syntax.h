// Reading and rewriting the emphasis in a tag set, the way image generators
// read it: bracket nests ("(x)" x1.1 a pair, "{x}" x1.05, "[x]" divides by
// 1.1, by 1.05 in a nest of "{}" only) and numeric weights ("(x:1.21)").
//
// What every rule here shares:
// - A backslash makes the next character literal: "\(" is part of the words.
// - Tags are separated by ",", the full-width "，", CR and LF, except inside
//   a bracket pair that is closed, so "(a, b:1.2)" is one tag (a group).
//   Brackets pair up per kind, "(" with ")", "[" with "]", "{" with "}".
// - A tag's blanks (space, tab, CR, LF) at either end are not part of it.
// - Weights are shown with at most two decimals, rounded half away from zero,
//   trailing zeros dropped but one decimal kept: "1.1", "1.21", "2.0". A tag
//   whose weight comes to 1 is written bare.
// - Nests deeper than 20 pairs and weights of 1000 or more are never touched.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace dedidore {

// Every tag that is a clean nest becomes "(words:weight)": "((long hair))" is
// "(long hair:1.21)", "({x})" is "(x:1.16)", and a weight inside more pairs
// is multiplied by them, "((x:1.3))" is "(x:1.43)", "((x:1.5):1.2)" is
// "(x:1.8)". Anything else is left as it is, byte for byte: a tag already
// "(x:1.3)", unbalanced brackets, brackets or a colon among the words
// ("a (b) c", "(a (b))", "(x:abc)"), several tags in one pair ("(a, b)"), a
// malformed weight ("((x:))", "((x:-1))").
Text bracketsToWeights(std::string_view tagSet);

// Every tag with a numeric weight, "(words:w)" (also inside more pairs),
// becomes the nest of the emphasis (the chooser's "()", otherwise "{}") whose
// factor comes closest to w: round(log w / log 1.1) pairs, or log 1.05;
// weights below 1 make "[]" pairs; a weight that rounds to no pairs gives the
// bare words. Tags whose weight is not a number above 0 ("(x:abc)", "(x:)",
// "(x:-1)", "(x:0)") or would need more than 20 pairs are left as they are.
// Up to 20 pairs, "()" and "[]" nests come back unchanged from
// bracketsToWeights and back.
Text weightsToBrackets(std::string_view tagSet, std::string_view emphasis);

struct WeightChange {
    Text text;
    std::size_t cursor;
};

// Ctrl+Up (direction > 0) and Ctrl+Down (< 0): the tag around the byte offset
// cursor gets its weight raised or lowered by 0.1 in numeric form, "x" going
// to "(x:1.1)", "((x))" to "(x:1.31)", "(x:1.1)" down to the bare "x"; a
// group keeps its pair at 1, "(a, b:1.0)", so that it stays one tag. A
// cursor just before a separator is in the tag before it. Stepping down stops
// at 0.1 (a weight already lower is kept). The cursor keeps its place in the
// words. Nothing (nullopt) when no tag is at the cursor, the direction is 0,
// or the tag's brackets do not pair up or its weight is malformed.
std::optional<WeightChange> stepWeight(std::string_view tagSet, std::size_t cursor, int direction);

// The tags without blanks around them, empty tags and later repeats: a tag
// repeats an earlier one when its words, without the brackets and weight,
// are the same, so the first one and its emphasis stay. Joined with "," and
// a final ",", the way composition writes: "a,b,c,". The final "," is left
// off when the last tag ends in a lone backslash or half a character, which
// the "," would otherwise join.
Text tidyTagSet(std::string_view tagSet);

// The words of every tag, without the blanks, brackets and weight around
// them, each once and in the order written: "((long hair)), (cat:1.2), \\(x\\)"
// gives "long hair", "cat", "\\(x\\)"; the words are kept byte for byte, the
// escapes included. A group is read as its tags, "(a, b:1.2)" giving "a" and
// "b". A word repeats an earlier one when it is the same with ASCII letter
// case ignored and "_" taken as a blank. The keyword "BREAK" and extra
// networks ("<lora:name:0.8>") are no tags and are left out.
TextArray tagSetWords(std::string_view tagSet);

struct TagSetStatus {
    int tags;       // non-empty tags, repeats included, as tidyTagSet splits them
    int characters; // GBK characters: a two-byte character counts one, line breaks count
};

TagSetStatus tagSetStatus(std::string_view tagSet);

} // namespace dedidore
