/*
 * Copies the pattern to the result and replaces each placeholder with the next argument, strictly
 * from left to right.
 */
#include "core/Format.h"

#include "core/Exceptions.h"

Text Format(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs) {
  const auto Invalid = [&] {
    return EConvertError(u"Format '" + Text(APattern) + u"' invalid or incompatible with argument");
  };
  Text Result;
  auto Arg = AArgs.begin();
  for (size_t I = 0; I < APattern.size(); ++I) {
    if (APattern[I] != u'%') {
      Result += APattern[I];
      continue;
    }
    // Steps onto the character after the percent sign; a pattern ending in a single "%" is an
    // error.
    if (++I == APattern.size()) throw Invalid();
    const char16_t Placeholder = APattern[I];
    if (Placeholder == u'%') {
      Result += u'%';
      continue;
    }
    // Tested before Arg is dereferenced. "%%" has already continued above, so it uses up no
    // argument.
    if (Arg == AArgs.end()) throw Invalid();
    if (Placeholder == u'd' && std::holds_alternative<int64_t>(Arg->Value()))
      Result += IntToText(std::get<int64_t>(Arg->Value()));
    else if (Placeholder == u's' && std::holds_alternative<Text>(Arg->Value()))
      Result += std::get<Text>(Arg->Value());
    else
      throw Invalid();
    ++Arg;
  }
  return Result;
}
