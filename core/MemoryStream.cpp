#include "core/MemoryStream.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/Exceptions.h"

int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  switch (AOrigin) {
    case TSeekOrigin::Beginning: FPosition = AOffset; break;
    case TSeekOrigin::Current: FPosition += AOffset; break;
    case TSeekOrigin::End: FPosition = FSize + AOffset; break;
  }
  return FPosition;
}

void TMemoryStream::Grow(int64_t AMinimum) {
  const int64_t Doubled = static_cast<int64_t>(FData.size()) * 2;
  const int64_t Capacity = std::max<int64_t>({AMinimum, Doubled, 256});
  if (static_cast<uint64_t>(Capacity) > FData.max_size()) throw EOutOfMemory(u"Out of memory");
  try {
    FData.resize(static_cast<size_t>(Capacity));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(u"Out of memory");
  } catch (const std::length_error&) {
    throw EOutOfMemory(u"Out of memory");
  }
}

void TMemoryStream::SetSize(int64_t ASize) {
  if (ASize < 0) ASize = 0;
  if (ASize > static_cast<int64_t>(FData.size())) {
    Grow(ASize);
  } else if (ASize < FSize) {
    std::fill(FData.begin() + ASize, FData.begin() + FSize, uint8_t{0});
  }
  FSize = ASize;
  if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& AStream) {
  AStream.SetPosition(0);
  const int64_t Count = AStream.Size();
  Clear();
  SetSize(Count);
  if (Count > 0) AStream.ReadBuffer(FData.data(), Count);
}
