#pragma once
// A byte stream held in memory. The class is final and its Read and Write are
// defined here, so a caller that knows it holds a memory stream gets them
// inlined (the binary streamer's hot path does).
#include <cstring>
#include <vector>

#include "core/Stream.h"

class TMemoryStream final : public TStream {
 public:
  int32_t Read(void* ABuffer, int32_t ACount) override {
    if (ACount <= 0 || FPosition >= FSize) return 0;
    const int64_t Available = FSize - FPosition;
    // The whole count first: with a constant count this is a single move.
    const int32_t Count = ACount <= Available ? ACount : static_cast<int32_t>(Available);
    if (Count == ACount) [[likely]] {
      std::memcpy(ABuffer, FData.data() + FPosition, static_cast<size_t>(ACount));
      FPosition += ACount;
      return ACount;
    }
    std::memcpy(ABuffer, FData.data() + FPosition, static_cast<size_t>(Count));
    FPosition += Count;
    return Count;
  }

  int32_t Write(const void* ABuffer, int32_t ACount) override {
    if (ACount <= 0 || FPosition < 0) return 0;
    const int64_t End = FPosition + ACount;
    if (End > static_cast<int64_t>(FData.size())) Grow(End);
    std::memcpy(FData.data() + FPosition, ABuffer, static_cast<size_t>(ACount));
    FPosition = End;
    if (End > FSize) FSize = End;
    return ACount;
  }

  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() override { return FSize; }
  // The same as TStream::Position, without the virtual Seek.
  int64_t Position() const { return FPosition; }

  // Sets the size; new bytes read as zero. The position is kept within it.
  void SetSize(int64_t ASize);
  void Clear();
  // Replaces the content with the whole of AStream, from its first byte.
  void LoadFromStream(TStream& AStream);

  const uint8_t* Memory() const { return FData.data(); }

 private:
  void Grow(int64_t AMinimum);

  std::vector<uint8_t> FData;  // capacity; bytes past FSize are zero
  int64_t FSize = 0;
  int64_t FPosition = 0;
};
