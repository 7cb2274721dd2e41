#pragma once
// Decodes an arbitrary input as a text file and reads it as the settings
// file and a command line are read: byte 0 picks the ANSI decoder (bits 0-1)
// and the length of the name looked up (bits 2-7); that many bytes, read as
// Windows-1252, are the name; the rest is the file.
#include <cstddef>
#include <cstdint>

// False when a result breaks what the decoders promise.
bool RunTextDecoding(const uint8_t* AData, size_t ASize);
