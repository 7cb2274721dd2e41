#pragma once
// Texts in a code page named by its number (437, 850, 1252, 936, ...), as
// old files keep them. Windows: the system's own conversion; Linux: iconv.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/Text.h"

namespace platform {

class TCodePage {
 public:
  // Null when the system has no conversion for code page ANumber.
  static std::unique_ptr<TCodePage> Open(uint16_t ANumber);
  virtual ~TCodePage() = default;

  // Appends to AText the text of the longest start of ABytes that the code
  // page maps, and returns the number of bytes that took. Fewer than all:
  // the byte there is not mapped, or starts a character that is malformed
  // or cut short.
  virtual size_t Decode(std::string_view ABytes, Text& AText) = 0;
};

}  // namespace platform
