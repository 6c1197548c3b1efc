// words.h: everything the game says in words, from one table, ready for translation:
// what the focused thing is ("a block of 3", "the plus key", "carriage wanting 5,
// empty") and what a gesture just did ("3 plus 4 makes 7", "that does not fit",
// "station solved: the train leaves"). The page reads them out through its live region.
#pragma once

#include <string>
#include <string_view>

#include "surface/view/focus.h"
#include "surface/view/toy.h"

namespace tabrilo {

// The text of a table entry with each "{}" replaced in turn by the arguments; the key
// itself when the table has no such entry.
std::string words(std::string_view key, std::initializer_list<std::string_view> args = {});

// The second line of the home screen's note on a damaged progress file: a copy was kept,
// or only that the game started afresh (an empty file leaves nothing to keep).
std::string notice_second_line(const Toy& view);

// An operator symbol in words: "plus", "minus", "times", "divided by", "to the power of",
// "equals"; the symbol itself for any other.
std::string law_words(std::string_view symbol);

// What a focused thing is.
std::string focus_words(const Toy& view, const Focusable& thing);

// What the commit outcome `outcome` did, or "" when there is nothing to say.
std::string outcome_words(const Toy& view, const Value& outcome, bool carried);

}  // namespace tabrilo
