#pragma once
// Runs the real launcher as a user would and reports what came of it: the
// exit code and the message box it showed (on Linux, read from stderr; on
// Windows, found on the screen, read and answered).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Text.h"

namespace e2e {

struct TLaunchResult {
  int ExitCode = -1;
  // Title and text of the first message shown; both empty when none was.
  Text Title;
  Text Message;
  // The last one, when another followed the first (an answered question
  // and then a report); otherwise empty.
  Text LastTitle;
  Text LastMessage;
};

enum class TTie { None, CallerHere, CallerGone };

struct TLaunchRequest {
  Text Launcher;
  // Parameter 1, passed in double quotes; none starts without a parameter.
  std::optional<Text> Argument;
  // The launcher's current folder.
  Text WorkingFolder;
  // Private folder for anything the launcher keeps per user.
  Text UserFolder;
  // The answer to a question: mrYes or mrNo (platform/Services.h). Without
  // one, a question is answered No; on Linux the answer is typed at a
  // terminal, so a question is asked at all only when there is one.
  std::optional<int> Answer;
  // Started tied to its caller, as the Linux launcher starts the Windows
  // launcher (KAL_HANDOVER_INPUT=1): its input a pipe that only the caller
  // holds for writing, its output one that only the caller reads. The
  // caller is the test (its ends held until the launcher ends, or until
  // TLauncherProcess::CallerGoes), or one already gone (no such ends).
  TTie Tie = TTie::None;
};

TLaunchResult RunLauncher(const TLaunchRequest& ARequest);

// A command-line tool run to its end, with what it wrote to its standard
// output (UTF-8).
struct TToolResult {
  int ExitCode = -1;
  std::string Output;
};

// Runs AProgram with the arguments (each passed in double quotes on
// Windows) in the working folder; on Linux the user folder stands in for the
// Windows folder, as for the launcher.
TToolResult RunTool(const Text& AProgram, const std::vector<Text>& AArguments, const Text& AWorkingFolder,
                    const Text& AUserFolder);

// A message box that another process shows (a running session asking its
// user before it closes): its text, once one shows within AMilliseconds.
// None where a program's windows cannot be seen (Linux).
std::optional<Text> WaitForBoxOf(uint32_t AProcessId, uint32_t AMilliseconds);
// Presses the button for AAnswer (mrYes, mrNo or mrCancel, platform/Services.h)
// on the box that process shows; false when it shows none with that button.
bool AnswerBoxOf(uint32_t AProcessId, int AAnswer);

// The executable files of the running processes, as the system names
// them: a process created suspended, which has run nothing yet and whose
// modules cannot be read, is named too.
std::vector<Text> ProcessFiles();

}  // namespace e2e
