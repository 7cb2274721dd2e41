#pragma once
// Message formatting with the two placeholders the program's messages use:
// %d, a decimal integer (32- or 64-bit), and %s, a text. %% gives a percent sign.
#include <cstdint>
#include <initializer_list>
#include <variant>

#include "core/Text.h"

class TFormatArg {
 public:
  TFormatArg(int32_t AValue) : FValue(int64_t{AValue}) {}
  TFormatArg(int64_t AValue) : FValue(AValue) {}
  TFormatArg(const Text& AValue) : FValue(AValue) {}
  TFormatArg(const char16_t* AValue) : FValue(Text(AValue)) {}

  const std::variant<int64_t, Text>& Value() const { return FValue; }

 private:
  std::variant<int64_t, Text> FValue;
};

// Raises EConvertError when the pattern and the arguments do not fit.
Text Format(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs);
