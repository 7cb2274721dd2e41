#pragma once
// Opens arbitrary bytes as a Paradox table and reads every field of every
// record through the value buffer's views and the five conversions, within a
// fixed budget of work, so that no input takes long.
#include <cstddef>
#include <cstdint>

void RunParadoxTable(const uint8_t* AData, size_t ASize);
