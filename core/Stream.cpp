/*
 * Builds exact-count transfers, a size query and stream-to-stream copying on the virtual Read,
 * Write and Seek alone, with CopyFrom passing its data through ReadBuffer and WriteBuffer.
 */
#include "core/Stream.h"

#include <algorithm>
#include <vector>

#include "core/Exceptions.h"

namespace {
constexpr int64_t ChunkSize = 1 << 16;
}

int64_t TStream::Size() {
  // The position is saved and put back, so asking for the size does not disturb a read or write in
  // progress.
  const int64_t Saved = Seek(0, TSeekOrigin::Current);
  const int64_t Result = Seek(0, TSeekOrigin::End);
  Seek(Saved, TSeekOrigin::Beginning);
  return Result;
}

void TStream::ReadBuffer(void* ABuffer, int64_t ACount) {
  auto* Target = static_cast<uint8_t*>(ABuffer);
  while (ACount > 0) {
    // Read and Write take 32-bit counts, so a larger request goes in parts.
    const auto Part = static_cast<int32_t>(std::min<int64_t>(ACount, INT32_MAX));
    if (Read(Target, Part) != Part) throw EReadError(u"Stream read error");
    Target += Part;
    ACount -= Part;
  }
}

void TStream::WriteBuffer(const void* ABuffer, int64_t ACount) {
  const auto* Source = static_cast<const uint8_t*>(ABuffer);
  while (ACount > 0) {
    const auto Part = static_cast<int32_t>(std::min<int64_t>(ACount, INT32_MAX));
    if (Write(Source, Part) != Part) throw EWriteError(u"Stream write error");
    Source += Part;
    ACount -= Part;
  }
}

int64_t TStream::CopyFrom(TStream& ASource, int64_t ACount) {
  if (ACount == 0) {
    ASource.SetPosition(0);
    ACount = ASource.Size();
  }
  const int64_t Result = ACount;
  // A negative count is raised to 0 here, as the cast would otherwise turn it into a huge size. A
  // copy of 100000 bytes uses a 65536-byte buffer and moves 65536, then 34464.
  std::vector<uint8_t> Buffer(static_cast<size_t>(std::min(std::max<int64_t>(ACount, 0), ChunkSize)));
  while (ACount > 0) {
    const int64_t Part = std::min<int64_t>(ACount, ChunkSize);
    ASource.ReadBuffer(Buffer.data(), Part);
    WriteBuffer(Buffer.data(), Part);
    ACount -= Part;
  }
  return Result;
}
