#pragma once
// The editing rules of the profile writer, on a file's text: the section
// and key are matched without regard to ASCII letter case (names trimmed of
// blanks and tabs); the first matching key of the first matching section
// gets the new value; a missing key goes after the section's last non-blank
// line, a missing section at the end of the file. Every other line stays as
// it was, byte for byte. New lines end like the file's first line (CR LF
// when the file has none).
#include <functional>
#include <string>

#include "core/Text.h"

namespace platform {

std::string EditProfileText(const std::string& AContent, const std::string& ASection, const std::string& AKey,
                            const std::string& AValue);
std::u16string EditProfileText(const std::u16string& AContent, const std::u16string& ASection,
                               const std::u16string& AKey, const std::u16string& AValue);

// A whole file's new bytes: a file that starts with the UTF-16 LE
// byte-order mark stays UTF-16 LE; any other is edited as 8-bit text, the
// section, key and value put in it by AEightBit (the system's ANSI code
// page), every other byte kept.
std::string EditProfileFile(const std::string& AOld, const Text& ASection, const Text& AKey, const Text& AValue,
                            const std::function<std::string(const Text&)>& AEightBit);

}  // namespace platform
