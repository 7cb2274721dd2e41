/*
 * Checks that PdxGraphicImage returns the bytes after the prefix only when the stored length
 * equals their number, and an empty span otherwise.
 */
#include "paradox/PdxGraphic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& AText) { return std::vector<uint8_t>(AText.begin(), AText.end()); }

}  // namespace

TEST(PdxGraphic, TheImageFollowsEightBytesWhoseLengthAgrees) {
  const std::vector<uint8_t> Stored = Bytes(std::string("\x01\x00\x00\x01\x06\x00\x00\x00", 8) + "BMabcd");
  // The span points into Stored, which therefore has to be a named vector that outlives it.
  const std::span<const uint8_t> Image = PdxGraphicImage(Stored);
  EXPECT_EQ(std::string(Image.begin(), Image.end()), "BMabcd");

  // A length of 256 + 2 bytes, its second byte counted.
  std::string Long = std::string("\x01\x00\x00\x01\x02\x01\x00\x00", 8) + std::string(258, 'x');
  EXPECT_EQ(PdxGraphicImage(Bytes(Long)).size(), 258u);
}

TEST(PdxGraphic, NoImageWhereTheLengthDisagrees) {
  // Lengths of 5 and 7 for six bytes miss by one either way; the case with 01 as its last prefix
  // byte shows that the top byte counts too.
  for (const std::string& Stored :
       {std::string(), std::string("\x01\x00\x00\x01\x00\x00\x00\x00", 8),
        std::string("\x01\x00\x00\x01\x05\x00\x00\x00", 8) + "BMabcd", std::string("\x01\x00\x00\x01\x07\x00\x00\x00", 8) + "BMabcd",
        std::string("\x01\x00\x00\x01\x06\x00\x00\x01", 8) + "BMabcd", std::string(5000, '\x89')})
    EXPECT_TRUE(PdxGraphicImage(Bytes(Stored)).empty()) << Stored.size();
}
