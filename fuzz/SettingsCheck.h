#pragma once
// The launcher's one-pass settings lookup on arbitrary file bytes, held
// against the plain reading (decode the whole text, split it into lines,
// take the first line of the name): a difference aborts.
#include <cstddef>
#include <cstdint>

// Byte 0 picks the version looked for; the rest is the file.
void CheckSettingsLookup(const uint8_t* AData, size_t ASize);
