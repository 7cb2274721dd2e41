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

  uint32_t ReadWindowsFolder(char16_t* ABuffer, uint32_t ASize) override {
    if (WindowsFolder.size() >= ASize) return static_cast<uint32_t>(WindowsFolder.size() + 1);
    WindowsFolder.copy(ABuffer, WindowsFolder.size());
    ABuffer[WindowsFolder.size()] = u'\0';
    return static_cast<uint32_t>(WindowsFolder.size());
  }
  bool ReadLoginName(char16_t* ABuffer, uint32_t ASize) override { return Fill(UserName, ABuffer, ASize); }
  bool ReadComputerName(char16_t* ABuffer, uint32_t ASize) override { return Fill(ComputerName, ABuffer, ASize); }

  int DialogAnswer = platform::mrOk;
  Text WindowsFolder = u"C:\\Windows";
  Text UserName = u"user";
  Text ComputerName = u"computer";
  std::vector<TDialog> Dialogs;
  int BusyCursorCalls = 0;
  std::vector<platform::TProgramStart> Started;
  std::vector<Text> Errors;
  std::vector<uint32_t> Sleeps;

 private:
  static bool Fill(const Text& AValue, char16_t* ABuffer, uint32_t ASize) {
    if (AValue.size() >= ASize) return false;
    AValue.copy(ABuffer, AValue.size());
    ABuffer[AValue.size()] = u'\0';
    return true;
  }
};

}  // namespace testing_support
