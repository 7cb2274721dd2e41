/*
 * Passes file operations on to the wrapped services until the chosen one comes up, which fails
 * without reaching them. Each override first calls Next, which records the operation and says
 * whether to fail it. Opened files come back inside a TFaultyStream that reports its reads to the
 * same Next, so opens, reads and deletes share one count.
 */
#include "tests/support/FaultyFiles.h"

#include "core/Exceptions.h"
#include "platform/FileProblems.h"

namespace testing_support {

namespace {

// A stream of an opened file whose reads are counted; the chosen one
// raises, as a read the system fails does.
class TFaultyStream final : public TStream {
 public:
  // Keeps a reference to AFiles, so the stream must not outlive it.
  TFaultyStream(std::unique_ptr<TStream> AStream, TFaultyFiles& AFiles, Text APath)
      : FStream(std::move(AStream)), FFiles(AFiles), FPath(std::move(APath)) {}

  // Counted before the real read, so a failed one leaves the stream's position where it was.
  int32_t Read(void* ABuffer, int32_t ACount) override {
    if (FFiles.Next(TFileOperationKind::Read, FPath))
      throw EReadError(u"Cannot read file \"" + FPath + u"\". Injected fault.");
    return FStream->Read(ABuffer, ACount);
  }
  int32_t Write(const void* ABuffer, int32_t ACount) override { return FStream->Write(ABuffer, ACount); }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override { return FStream->Seek(AOffset, AOrigin); }
  int64_t Size() override { return FStream->Size(); }

 private:
  std::unique_ptr<TStream> FStream;
  TFaultyFiles& FFiles;
  Text FPath;
};

}  // namespace

// The length of the list is the count: with FFailAt 3 the third call finds size 3 and fails, the
// fourth finds 4 and passes. The size is at least 1 here, so 0 never matches.
bool TFaultyFiles::Next(TFileOperationKind AKind, const Text& APath) {
  FOperations.push_back({AKind, APath});
  if (static_cast<int>(FOperations.size()) != FFailAt) return false;
  FFailed = FOperations.back();
  return true;
}

bool TFaultyFiles::FileExists(const Text& APath) {
  return !Next(TFileOperationKind::Probe, APath) && TFileServicesWrapper::FileExists(APath);
}

std::unique_ptr<TStream> TFaultyFiles::OpenFileForReading(const Text& APath) {
  if (Next(TFileOperationKind::Open, APath)) throw EFOpenError(platform::CannotOpenFileText(APath, u"Injected fault."));
  // An open that fails by itself raises from here, already counted.
  return std::make_unique<TFaultyStream>(TFileServicesWrapper::OpenFileForReading(APath), *this, APath);
}

bool TFaultyFiles::WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                                 platform::TProfileWrite& AWrite) {
  if (Next(TFileOperationKind::IniWrite, AFileName)) {
    // Clears what the caller's AWrite held before, leaving only the reason.
    AWrite = platform::TProfileWrite{};
    AWrite.Reason = u"Injected fault.";
    return false;
  }
  return TFileServicesWrapper::WriteIniValue(AFileName, ASection, AKey, AValue, AWrite);
}

bool TFaultyFiles::RemoveFile(const Text& APath) {
  return !Next(TFileOperationKind::Delete, APath) && TFileServicesWrapper::RemoveFile(APath);
}

bool TFaultyFiles::RemoveDir(const Text& APath) {
  return !Next(TFileOperationKind::Delete, APath) && TFileServicesWrapper::RemoveDir(APath);
}

bool TFaultyFiles::RemoveLink(const Text& APath) {
  return !Next(TFileOperationKind::Delete, APath) && TFileServicesWrapper::RemoveLink(APath);
}

}  // namespace testing_support
