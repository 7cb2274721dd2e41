#pragma once
// The launch's fixed rules, each in one place: the version gates and the
// suite's executables.
#include <array>
#include <cstdint>
#include <string_view>

namespace Start_Kalventra {

// Projects below this version predate what the suite programs open.
constexpr int32_t OldestVersion = 1016;
// From this version on the suite programs no longer read SONDRAVE.INI.
constexpr int32_t FirstVersionWithoutLegacySettings = 1023;

// The suite's executables, in the order they are compared.
constexpr std::array<std::u16string_view, 3> SuiteExecutables = {u"SONDRAVE.EXE", u"KALVENTRA.EXE", u"MERANDOLE.EXE"};

// The pause after each session closed, so the system settles.
constexpr uint32_t PauseAfterClosingMilliseconds = 500;

}  // namespace Start_Kalventra
