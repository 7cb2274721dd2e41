#pragma once
// A graphic blob as the table format stores it: 8 bytes (a kind, then the
// image's length, little-endian) before the image's own bytes.
#include <cstddef>
#include <cstdint>
#include <span>

// The image in AStored: its bytes after the 8 leading ones, when the length
// those give is the number of bytes that follow; an empty span otherwise.
std::span<const uint8_t> PdxGraphicImage(std::span<const uint8_t> AStored);

constexpr size_t PdxGraphicPrefixSize = 8;
