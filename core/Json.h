#pragma once
// JSON texts for the tools' machine-readable output. Both tools name their
// keys in camelCase.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Text.h"

// AText as a JSON string, quotes included: quote, backslash and control
// characters escaped; a lone UTF-16 half as its \u escape.
Text JsonString(std::u16string_view AText);

// Writes one JSON text without blanks: objects and arrays nest, the commas
// between members and elements come by themselves.
class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  // The name of the object member whose value comes next.
  TJsonWriter& Key(std::u16string_view AName);
  TJsonWriter& String(std::u16string_view AText);
  TJsonWriter& Number(int64_t AValue);
  TJsonWriter& Bool(bool AValue);
  TJsonWriter& Null();
  // A value that is JSON text already: a number's digits, a nested document.
  TJsonWriter& Json(std::u16string_view AJson);

  const Text& Result() const { return FText; }
  // Starts a new text, keeping the memory for it.
  void Clear();

 private:
  // A comma before every value but the first of its object or array, and
  // none after a key.
  void BeforeValue();
  TJsonWriter& Open(char16_t ABracket);
  TJsonWriter& Close(char16_t ABracket);

  Text FText;
  // For each open object or array: whether it has a member or element yet.
  std::vector<bool> FHasItems;
  bool FAfterKey = false;
};
