#pragma once
// Decoding of text files and command lines into Text.
#include <string_view>
#include <vector>

#include "core/Text.h"

using TAnsiDecoder = Text (*)(std::string_view ABytes);

// A text file's bytes: UTF-8, UTF-16 LE or UTF-16 BE when the file starts
// with that byte-order mark, otherwise the ANSI decoder. A NUL ends the text.
Text DecodeTextFile(std::string_view ABytes, TAnsiDecoder AAnsiDecoder);

// Splits a Windows command line the way the launcher reads its parameters:
// blanks and control characters separate arguments, double quotes group
// blanks into an argument and are themselves removed. The first element is
// the program.
std::vector<Text> SplitCommandLine(std::u16string_view ACommandLine);
