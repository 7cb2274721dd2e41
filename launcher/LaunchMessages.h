#pragma once
// Every text the launcher shows the user, in one place; the explaining tool
// shows the same texts.
#include <cstdint>
#include <vector>

#include "core/Text.h"

namespace Start_Kalventra {

// A project below the oldest version the suite programs open.
Text TooOldMessage();
// No settings line names a program for the version.
Text NotRecognizedMessage(int32_t AVersion);
// The question asked when suite programs run (ARunningExes: each session's
// file name in lower case, in list order; a program that runs twice is named
// twice). One session is asked about in the singular, several in the plural,
// each named. Its lines end in CR, as the message box shows them.
Text RunningSessionQuestion(const std::vector<Text>& ARunningExes);
// Suite programs that were asked to close and still run, and the one whose
// user kept it open at its own question (AKeptOpen; empty when none).
Text StillRunningMessage(const std::vector<Text>& ANames, const Text& AKeptOpen = Text());
// A program that cannot be started, with the settings line that named it
// and the system's reason.
Text StartFailureMessage(const Text& AProgram, int32_t AVersion, const Text& ASettingsFile, int64_t ALineNumber,
                         const Text& AReason);
// SONDRAVE.INI cannot take the project folder, and why.
Text LegacyWriteFailureMessage(const Text& AFile, const Text& AProblem);
// SONDRAVE.INI, written for a start that then failed, could not be put
// back as it was, and why.
Text LegacyNotPutBackMessage(const Text& AFile, const Text& AReason);
// Why a project folder's name cannot be recorded for the older programs:
// it does not survive the ANSI code page, or it holds a line break.
Text UnrecordableFolderNameProblem();
Text LineBreakInFolderNameProblem();

// The hand-over to the Windows launcher in a Wine prefix, refused: the
// settings file's wineprefix= names a relative path, or no prefix Wine made;
// no Windows launcher is recorded in the prefix (AKey: where our installer
// records it), or the one named is not there; the Wine program cannot be
// started; the project is on no drive of the prefix, or a name on its path
// (AName) is one Windows cannot hold (AWhy: one of the problems below).
// ASource: where the prefix came from ("wineprefix= in FILE", or how the
// default prefix was picked).
Text WinePrefixNotAbsoluteMessage(const Text& APrefix, const Text& ASource);
Text NotAWinePrefixMessage(const Text& APrefix, const Text& ASource);
Text WindowsLauncherNotRecordedMessage(const Text& APrefix, const Text& AKey, const Text& ASettingsFile);
Text WindowsLauncherMissingMessage(const Text& AWindowsLauncher, const Text& ASource, const Text& APrefix);
Text WineCannotStartMessage(const Text& AWineSetting, const Text& ASettingsFile, const Text& AReason);
// Why Wine cannot start when wine= names no path: the PATH has no program
// of that name.
Text NotOnSearchPathProblem();
// The question before the packaged Windows launcher is installed into the
// prefix, and what follows a No or a failed install.
Text InstallWindowsLauncherQuestion(const Text& APrefix, const Text& AInstaller);
Text WindowsLauncherNotInstalledMessage(const Text& APrefix, const Text& AInstaller);
Text WindowsLauncherInstallFailedMessage(const Text& APrefix, const Text& AInstaller, const Text& AWhy);
// Wine has no 32-bit part that runs: ALoader missing or refused for
// AReason, because the system runs no 32-bit programs (ASystemRunsNone),
// or to be installed with AInstallCommand (empty: no command known).
Text Wine32MissingMessage(const Text& AWineSetting, const Text& ASettingsFile, const Text& ALoader,
                          const Text& AReason, const Text& AInstallCommand, bool ASystemRunsNone);
Text ProjectOutsidePrefixMessage(const Text& AProjectDir, const Text& APrefix);
Text ProjectNameNotForWindowsMessage(const Text& AProjectDir, const Text& AName, const Text& AWhy);
// Why Windows cannot hold a name: it holds a character Windows forbids
// (ACharacter: that character, described); it ends in a dot or a blank,
// which Windows drops (AMeant: what is left of it, maybe nothing); it is a
// device to Windows (ADevice: its name, "LPT1").
Text ForbiddenCharacterProblem(const Text& ACharacter);
Text TrailingDotOrBlankProblem(const Text& AName, const Text& AMeant);
Text DeviceNameProblem(const Text& ADevice);
// AByte: the first byte that is not UTF-8, in hexadecimal.
Text NotUtf8NameProblem(const Text& AByte);
// Wine ended (AExitCode) without the outcome of the Windows program it was
// to run (AProgram: "the Windows launcher"), with Wine's last words.
Text WineEndedWithoutOutcomeMessage(const Text& AWineSetting, const Text& ASettingsFile, const Text& AProgram,
                                    int AExitCode, const Text& ALastWords);

// The error report's text for memory that ran out.
extern const Text OutOfMemoryMessage;

}  // namespace Start_Kalventra
