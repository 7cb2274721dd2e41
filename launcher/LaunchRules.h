#pragma once
// The launch's fixed rules, each in one place: the version gates, where the
// legacy write goes in SONDRAVE.INI, the suite's executables and where they
// run.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/ProgramFormat.h"

namespace Start_Kalventra {

// Projects below this version predate what the suite programs open.
constexpr int32_t OldestVersion = 1016;
// From this version on the suite programs no longer read SONDRAVE.INI.
constexpr int32_t FirstVersionWithoutLegacySettings = 1023;

// Where SONDRAVE.INI records the project folder for the older suite
// programs: the section and the key.
constexpr std::u16string_view LegacySettingsSection = u"Directories";
constexpr std::u16string_view LegacySettingsKey = u"DatabaseDir";

// The suite's executables, in the order they are compared.
constexpr std::array<std::u16string_view, 3> SuiteExecutables = {u"SONDRAVE.EXE", u"KALVENTRA.EXE", u"MERANDOLE.EXE"};

// The suite's programs exist for Windows only: elsewhere they run under
// Wine, and the launch is handed to the Windows launcher there.
inline bool SuiteRunsUnderWine() { return !platform::RunsWindowsPrograms; }

// The pause after each session closed, so the system settles.
constexpr uint32_t PauseAfterClosingMilliseconds = 500;

}  // namespace Start_Kalventra
