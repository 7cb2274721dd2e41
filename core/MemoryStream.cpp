/*
 * Implements the parts of the memory stream that move the position, resize the buffer or fill it
 * from another stream. The buffer can be larger than the size, and the bytes between them are
 * undefined until written or zeroed.
 */
#include "core/MemoryStream.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/Exceptions.h"

// The position is not clamped. Past the end, reads give 0 and a write first zero-fills the gap; at
// a negative position writes give 0.
int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  switch (AOrigin) {
    case TSeekOrigin::Beginning: FPosition = AOffset; break;
    case TSeekOrigin::Current: FPosition += AOffset; break;
    case TSeekOrigin::End: FPosition = FSize + AOffset; break;
  }
  return FPosition;
}

void TMemoryStream::Grow(int64_t AMinimum) {
  // Doubling keeps repeated small writes from copying the buffer each time.
  const int64_t Capacity = std::max<int64_t>({AMinimum, FCapacity * 2, 256});
  if (static_cast<uint64_t>(Capacity) > std::numeric_limits<size_t>::max()) throw EOutOfMemory(u"Out of memory");
  // Not zero-filled: bytes past the size are defined only once written.
  std::unique_ptr<uint8_t[]> Data(new (std::nothrow) uint8_t[static_cast<size_t>(Capacity)]);
  if (!Data) throw EOutOfMemory(u"Out of memory");
  // The old buffer stays in place until the new one exists, so a failed allocation loses nothing.
  if (FSize > 0) std::memcpy(Data.get(), FData.get(), static_cast<size_t>(FSize));
  FData = std::move(Data);
  FCapacity = Capacity;
}

void TMemoryStream::SetSize(int64_t ASize) {
  if (ASize < 0) ASize = 0;
  if (ASize > FCapacity) Grow(ASize);
  // Zeroing is needed even without growth, since an earlier shrink leaves old bytes behind.
  if (ASize > FSize) std::memset(FData.get() + FSize, 0, static_cast<size_t>(ASize - FSize));
  FSize = ASize;
  if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::Clear() {
  FData.reset();
  FCapacity = 0;
  FSize = 0;
  FPosition = 0;
}

int64_t TMemoryStream::CopyFrom(TStream& ASource, int64_t ACount) {
  // A count of 0 means the whole source from its start.
  if (ACount == 0) {
    ASource.SetPosition(0);
    ACount = ASource.Size();
  }
  if (ACount <= 0 || FPosition < 0) return 0;
  const int64_t End = Reserve(ACount);
  ASource.ReadBuffer(FData.get() + FPosition, ACount);
  // Position and size change only after the read returns, so an exception from it leaves both as
  // they were.
  FPosition = End;
  if (End > FSize) FSize = End;
  return ACount;
}

void TMemoryStream::LoadFromStream(TStream& AStream) {
  AStream.SetPosition(0);
  const int64_t Count = AStream.Size();
  Clear();
  if (Count <= 0) return;
  Grow(Count);
  AStream.ReadBuffer(FData.get(), Count);
  FSize = Count;
}
