#pragma once
// An ordered, unsorted list of texts, each with an associated number.
#include <cstdint>
#include <vector>

#include "core/Text.h"

class TStringList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Out of range: the empty text, or 0.
  Text Strings(int32_t AIndex) const;
  int64_t Objects(int32_t AIndex) const;

  void Add(Text AString) { AddObject(std::move(AString), 0); }
  void AddObject(Text AString, int64_t AObject) { FItems.push_back({std::move(AString), AObject}); }
  void Clear() { FItems.clear(); }

  // Replaces the content with the lines of AText, split at CR LF, lone LF
  // and lone CR; a line end at the very end adds no empty line.
  void SetText(std::u16string_view AText);

  // The value of the first "name=value" line whose name (the text before the
  // first '=', untrimmed) equals AName, ASCII letter case ignored; empty when
  // no line matches.
  Text Values(std::u16string_view AName) const;

 private:
  struct TItem {
    Text String;
    int64_t Object;
  };
  std::vector<TItem> FItems;
};
