#pragma once
// The registry reader on arbitrary system.reg text, read whole, from a
// stream a piece at a time with the pieces' ends (and the stream's short
// reads) where the input says, and from a stream whose position is past
// other text: each answer is held against a plain reading of the whole
// text, line by line from the top (the later value wins).
//
// The input: the key's name, a line end, the value's name, a line end,
// up to four numbers ("B F D R") that place the pieces' ends, a line end,
// then the registry text. B: where in the text the backward reading's
// last piece begins. F and D: a filler line at the first line start from
// F on, so long that a section's forward reading ends a piece D bytes
// after it. R: the most bytes one read of the stream gives (0: all asked).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Text.h"

// The plain reading: every line in turn, the current key the last key
// line's; a value the section of the key names replaces what came before.
std::optional<Text> PlainRegistryString(std::string_view ARegistryText, const Text& AKey, const Text& AName);

// Empty when the readings agree; else which one differs.
std::string CheckRegistryReading(const uint8_t* AData, size_t ASize);
