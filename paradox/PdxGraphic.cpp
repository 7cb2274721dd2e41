/*
 * Returns a view into a stored graphic, not a copy, once the length in bytes 4 to 7 matches what
 * follows.
 */
#include "paradox/PdxGraphic.h"

std::span<const uint8_t> PdxGraphicImage(std::span<const uint8_t> AStored) {
  // Keeps the reads below inside the blob; exactly 8 bytes leave no image.
  if (AStored.size() <= PdxGraphicPrefixSize) return {};
  const uint32_t Length = uint32_t{AStored[4]} | uint32_t{AStored[5]} << 8 | uint32_t{AStored[6]} << 16 |
                          uint32_t{AStored[7]} << 24;
  if (Length != AStored.size() - PdxGraphicPrefixSize) return {};
  return AStored.subspan(PdxGraphicPrefixSize);
}
