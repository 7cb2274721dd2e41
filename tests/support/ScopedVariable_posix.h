#pragma once
// An environment variable set for a test's length (none: unset), then put
// back as it was.
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class TScopedVariable {
 public:
  TScopedVariable(const char* AName, const std::optional<std::string>& AValue) : FName(AName) {
    if (const char* Before = std::getenv(AName)) FBefore = Before;
    Set(AValue);
  }
  ~TScopedVariable() { Set(FBefore); }
  TScopedVariable(const TScopedVariable&) = delete;
  TScopedVariable& operator=(const TScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& AValue) {
    if (AValue)
      ::setenv(FName, AValue->c_str(), 1);
    else
      ::unsetenv(FName);
  }
  const char* FName;
  std::optional<std::string> FBefore;
};

}  // namespace testing_support
