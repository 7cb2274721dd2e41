#pragma once
// Values read from a Wine prefix's registry files (system.reg holds
// HKEY_LOCAL_MACHINE, user.reg HKEY_CURRENT_USER), without starting Wine.
// Wine writes these files when its server saves the registry, which it
// does within moments of a change and when it ends.
#include <optional>
#include <string_view>

#include "core/Stream.h"
#include "core/Text.h"

namespace wineprefix {

// The string value ANAME of the key AKey ("Software\\Maker\\Product",
// relative to the file's root; names compared without letter case) in the
// registry text; none when the key or the value is absent or the value is
// not a string. The default value is named by an empty text. As Wine reads
// the file, of a value written twice (in one section of the key or in two)
// the later counts.
std::optional<Text> RegistryString(std::string_view ARegistryText, const Text& AKey, const Text& AName);
// The same, of the stream from its position onwards, read from its end
// back as far as it takes.
std::optional<Text> RegistryString(TStream& ARegistry, const Text& AKey, const Text& AName);

}  // namespace wineprefix
