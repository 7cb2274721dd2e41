#pragma once
// File services that make one chosen operation fail, the way the system
// fails it: a probe finds nothing, an open raises EFOpenError, a read
// raises EReadError, a write or a delete returns false. Every operation
// passing through is counted in the order it happens, so a test can run a
// sequence once for each n and fail the n-th.
#include <memory>
#include <optional>
#include <vector>

#include "platform/FileServices.h"

namespace testing_support {

enum class TFileOperationKind { Probe, Open, Read, IniWrite, Delete };

struct TFileOperation {
  TFileOperationKind Kind;
  Text Path;
};

class TFaultyFiles final : public platform::TFileServicesWrapper {
 public:
  // AFailAt counts from 1; 0 fails nothing and only records.
  explicit TFaultyFiles(int AFailAt, platform::TFileServices& ATarget = platform::SystemFileServices())
      : TFileServicesWrapper(ATarget), FFailAt(AFailAt) {}

  bool FileExists(const Text& APath) override;
  std::unique_ptr<TStream> OpenFileForReading(const Text& APath) override;
  bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                     platform::TProfileWrite& AWrite) override;
  bool RemoveFile(const Text& APath) override;
  bool RemoveDir(const Text& APath) override;
  bool RemoveLink(const Text& APath) override;

  // Every operation so far, the failed one included.
  const std::vector<TFileOperation>& Operations() const { return FOperations; }
  // The operation made to fail; none while the count has not reached it.
  const std::optional<TFileOperation>& Failed() const { return FFailed; }

  // Counts one operation; true when it is the one to fail. Streams opened
  // here count their reads through it.
  bool Next(TFileOperationKind AKind, const Text& APath);

 private:
  int FFailAt;
  std::vector<TFileOperation> FOperations;
  std::optional<TFileOperation> FFailed;
};

}  // namespace testing_support
