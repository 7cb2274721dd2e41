/*
 * Implements the range-checked access, line splitting and name lookup of a list whose items are
 * kept in the order they were added.
 */
#include "core/StringList.h"

Text TStringList::Strings(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return Text();
  return FItems[static_cast<size_t>(AIndex)].String;
}

int64_t TStringList::Objects(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return 0;
  return FItems[static_cast<size_t>(AIndex)].Object;
}

void TStringList::SetText(std::u16string_view AText) {
  // The old items go first, so AText must not be a view into a text of this list.
  Clear();
  size_t Start = 0;
  while (Start < AText.size()) {
    size_t End = Start;
    while (End < AText.size() && AText[End] != u'\r' && AText[End] != u'\n') ++End;
    Add(Text(AText.substr(Start, End - Start)));
    // An optional CR and then an optional LF are passed, so CR LF counts as one end, while
    // "d\r\r\ne" gives "d", an empty line and "e".
    if (End < AText.size() && AText[End] == u'\r') ++End;
    if (End < AText.size() && AText[End] == u'\n') ++End;
    Start = End;
  }
}

Text TStringList::Values(std::u16string_view AName) const {
  for (const TItem& Item : FItems) {
    const size_t Equals = Item.String.find(u'=');
    if (Equals != Text::npos && SameTextAscii(std::u16string_view(Item.String).substr(0, Equals), AName))
      return Item.String.substr(Equals + 1);
  }
  return Text();
}
