/*
 * Sends the free file functions to the services in force: the instance Override points to, or the
 * system's own when it is null. The pointer is read afresh at each call, so a scoped replacement
 * takes effect at once and ends with its scope. Nothing locks it, so a scope must not begin or end
 * while another thread calls in.
 */
#include "platform/FileServices.h"

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/NativeFiles.h"

namespace platform {

namespace {

// The length 3 counts the NUL into the set; without it the set would end after the line feed.
bool HoldsLineBreakOrNul(const Text& AText) { return AText.find_first_of(u"\r\n\0", 0, 3) != Text::npos; }

// LoadFromFile is not overridden: the base's version runs on this class's OpenFileForReading.
class TSystemFileServices final : public TFileServices {
 public:
  bool FileExists(const Text& APath) override { return native::FileExists(APath); }
  std::unique_ptr<TStream> OpenFileForReading(const Text& APath) override {
    return native::OpenFileForReading(APath);
  }
  bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                     TProfileWrite& AWrite) override {
    return native::WriteIniValue(AFileName, ASection, AKey, AValue, AWrite);
  }
  bool PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason) override {
    return native::PutIniFileBack(AFileName, AWrite, AReason);
  }
  bool RemoveFile(const Text& APath) override { return native::RemoveFile(APath); }
  bool CreateNewFile(const Text& APath) override { return native::CreateNewFile(APath); }
  bool MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) override {
    return native::MoveNewFileIntoPlace(AFrom, ATo);
  }
  bool RemoveDir(const Text& APath) override { return native::RemoveDir(APath); }
  bool RemoveLink(const Text& APath) override { return native::RemoveLink(APath); }
};

// Not owned; null stands for the system's own services.
TFileServices* Override = nullptr;

}  // namespace

void TFileServices::LoadFromFile(TMemoryStream& AStream, const Text& APath) {
  const std::unique_ptr<TStream> File = OpenFileForReading(APath);
  AStream.LoadFromStream(*File);
}

TFileServices& SystemFileServices() {
  static TSystemFileServices System;
  return System;
}

TFileServices& FileServices() { return Override != nullptr ? *Override : SystemFileServices(); }

// FPrevious takes the old pointer before the body replaces it. Scopes nest and must end in reverse
// order: an inner one's end brings the outer's services back. AServices must outlive the scope.
TScopedFileServices::TScopedFileServices(TFileServices& AServices) : FPrevious(Override) { Override = &AServices; }

TScopedFileServices::~TScopedFileServices() { Override = FPrevious; }

// The units' calls, to the services in force.
bool FileExists(const Text& APath) { return FileServices().FileExists(APath); }

std::unique_ptr<TStream> OpenFileForReading(const Text& APath) { return FileServices().OpenFileForReading(APath); }

void LoadFromFile(TMemoryStream& AStream, const Text& APath) { FileServices().LoadFromFile(AStream, APath); }

// The line check stands here, ahead of the services, so it holds for a replaced instance too; a
// direct call of the services' WriteIniValue skips it.
bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                   TProfileWrite& AWrite) {
  // Cleared first, so a record used before carries no old bytes or reason into this write.
  AWrite = TProfileWrite{};
  // A line break in any of them would add lines of its own to the file.
  if (HoldsLineBreakOrNul(ASection) || HoldsLineBreakOrNul(AKey) || HoldsLineBreakOrNul(AValue)) {
    AWrite.Reason = u"A line of it cannot hold a line break.";
    return false;
  }
  return FileServices().WriteIniValue(AFileName, ASection, AKey, AValue, AWrite);
}

bool PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason) {
  return FileServices().PutIniFileBack(AFileName, AWrite, AReason);
}

bool RemoveFile(const Text& APath) { return FileServices().RemoveFile(APath); }

bool CreateNewFile(const Text& APath) { return FileServices().CreateNewFile(APath); }

bool MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) {
  return FileServices().MoveNewFileIntoPlace(AFrom, ATo);
}

bool RemoveDir(const Text& APath) { return FileServices().RemoveDir(APath); }

bool RemoveLink(const Text& APath) { return FileServices().RemoveLink(APath); }

}  // namespace platform
