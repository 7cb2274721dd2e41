#pragma once
// A byte stream held in memory. The class is final and its Read and Write are
// defined here, so a caller that knows it holds a memory stream gets them
// inlined (the binary streamer's hot path does).
#include <cstring>
#include <memory>

#include "core/Stream.h"

class TMemoryStream final : public TStream {
 public:
  int32_t Read(void* ABuffer, int32_t ACount) override {
    if (ACount <= 0 || FPosition >= FSize) return 0;
    const int64_t Available = FSize - FPosition;
    // The whole count first: with a constant count this is a single move.
    if (ACount <= Available) [[likely]] {
      std::memcpy(ABuffer, FData.get() + FPosition, static_cast<size_t>(ACount));
      FPosition += ACount;
      return ACount;
    }
    const auto Count = static_cast<int32_t>(Available);
    std::memcpy(ABuffer, FData.get() + FPosition, static_cast<size_t>(Count));
    FPosition += Count;
    return Count;
  }

  int32_t Write(const void* ABuffer, int32_t ACount) override {
    if (ACount <= 0 || FPosition < 0) return 0;
    const int64_t End = Reserve(ACount);
    std::memcpy(FData.get() + FPosition, ABuffer, static_cast<size_t>(ACount));
    FPosition = End;
    if (End > FSize) FSize = End;
    return ACount;
  }

  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() override { return FSize; }
  // The same as TStream::Position, without the virtual Seek.
  int64_t Position() const { return FPosition; }
  // Reads straight into the stream's own memory: one copy.
  int64_t CopyFrom(TStream& ASource, int64_t ACount) override;

  // Sets the size; new bytes read as zero. The position is kept within it.
  void SetSize(int64_t ASize);
  void Clear();
  // Replaces the content with the whole of AStream, from its first byte.
  void LoadFromStream(TStream& AStream);

  const uint8_t* Memory() const { return FData.get(); }

 private:
  // Makes room for ACount bytes at the position, zero-filling any gap
  // between the end and the position; returns where they end.
  int64_t Reserve(int64_t ACount) {
    const int64_t End = FPosition + ACount;
    if (End > FCapacity) [[unlikely]] Grow(End);
    if (FPosition > FSize) [[unlikely]] std::memset(FData.get() + FSize, 0, static_cast<size_t>(FPosition - FSize));
    return End;
  }
  void Grow(int64_t AMinimum);

  std::unique_ptr<uint8_t[]> FData;
  int64_t FCapacity = 0;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};
