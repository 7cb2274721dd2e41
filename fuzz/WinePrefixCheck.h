#pragma once
// The hand-over's path mapping on a small prefix drawn from the input:
// the project path expanded as the launcher expands it, the drive lookup,
// the Windows form and its name checks, held against independent rules.
// Linux only: the prefix is a real folder tree with links.
//
// The input is lines:
//   X:TARGET      drive X, the link dosdevices/x: to TARGET
//   +PATH         a folder (with its parents)
//   @PATH>TARGET  a link at PATH to TARGET
//   =PATH         the Linux path mapped (a line of no other form is one too;
//                 the last counts)
// Paths are relative to a fresh folder that holds the prefix at "prefix".
// A TARGET "/" is the system's root, another absolute TARGET is taken in
// that folder, a relative one is kept as it is (relative to the link).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Text.h"
#include "wineprefix/WinePrefix.h"

// Why Windows would not hold a name as it is spelt, by a rule of this
// check's own: the same answers as wineprefix::CheckWindowsName, found
// another way.
wineprefix::TWindowsNameCheck PlainWindowsNameRule(const Text& AName);

// Empty when every property holds; else which one broke, and how.
std::string CheckWinePrefixMapping(const uint8_t* AData, size_t ASize);
