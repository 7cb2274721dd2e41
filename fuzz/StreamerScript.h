#pragma once
// Reads an arbitrary byte stream with a sequence of typed reads that the
// input itself chooses: byte 0 is the number of script bytes that follow,
// each picks one operation; the rest of the input is the stream.
#include <cstddef>
#include <cstdint>

void RunStreamerScript(const uint8_t* AData, size_t ASize);
