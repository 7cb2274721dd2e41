#pragma once
// Holds a file the way a program writing it does, so that readers that keep
// writers out cannot open it. Root obeys this too.
#include <memory>

#include "core/Text.h"

namespace testing_support {

class THeldForWriting {
 public:
  explicit THeldForWriting(const Text& APath);
  ~THeldForWriting();
  THeldForWriting(const THeldForWriting&) = delete;
  THeldForWriting& operator=(const THeldForWriting&) = delete;
  bool Held() const;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace testing_support
