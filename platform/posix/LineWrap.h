#pragma once
// Breaking a message into lines for a box that does not break them itself
// (xmessage, whose window cuts a long line off).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// The UTF-8 text in lines of at most AWidth characters: broken after blanks,
// and inside a word only where the word is longer than a line. Each line is a
// piece of the text, so the pieces put together give the text back: a piece
// ends with the text's own line break, with the blanks it was broken at, or
// (inside a long word, and at the end) with nothing. Blanks ending a piece are
// not counted; they are not seen.
std::vector<std::string> WrapLines(std::string_view AText, size_t AWidth);

// The lines as a box shows them: without the blanks and the line break that
// end them, one a line.
std::string WrappedForBox(std::string_view AText, size_t AWidth);

}  // namespace platform::posix
