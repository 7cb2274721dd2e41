#pragma once
// Services that record what the code under test asked for and answer
// dialogs with a set result; nothing is shown, started or waited for.
#include <vector>

#include "platform/Services.h"

namespace testing_support {

class TFakeServices final : public platform::TSystemServices {
 public:
  struct TDialog {
    Text Message;
    platform::TMsgDlgType Kind;
    platform::TMsgDlgButtons Buttons;
    int32_t HelpContext, X, Y;
    Text HelpFile;
  };

  int MessageDialog(const Text& AMessage, platform::TMsgDlgType AKind, platform::TMsgDlgButtons AButtons,
                    int32_t AHelpContext, int32_t AX, int32_t AY, const Text& AHelpFile) override {
    Dialogs.push_back({AMessage, AKind, AButtons, AHelpContext, AX, AY, AHelpFile});
    return DialogAnswer;
  }
  void SetBusyCursor() override { ++BusyCursorCalls; }
  void StartProgram(const platform::TProgramStart& AStart) override { Started.push_back(AStart); }
  void ReportApplicationError(const Text& AKind, const Text& AMessage) override {
    Errors.push_back(AKind + u": " + AMessage);
  }
  void Sleep(uint32_t AMilliseconds) override { Sleeps.push_back(AMilliseconds); }

  int DialogAnswer = platform::mrOk;
  std::vector<TDialog> Dialogs;
  int BusyCursorCalls = 0;
  std::vector<platform::TProgramStart> Started;
  std::vector<Text> Errors;
  std::vector<uint32_t> Sleeps;
};

}  // namespace testing_support
