#include "streaming/L_BinStreamer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Values travel little-endian; on a big-endian host the bytes are turned.
template <typename T>
void ToLittleEndian(T& AValue) {
  if constexpr (std::endian::native == std::endian::big) {
    auto* Bytes = reinterpret_cast<uint8_t*>(&AValue);
    std::reverse(Bytes, Bytes + sizeof(T));
  }
}

}  // namespace

TBinaryStreamer::TBinaryStreamer(TStream* AStream) {
  if (AStream != nullptr) StartStreaming(AStream);
}

void TBinaryStreamer::StartStreaming(TStream* AStream) {
  FStream = AStream;
  FMemory = dynamic_cast<TMemoryStream*>(AStream);
  FPos = FStream != nullptr ? StreamPosition() : 0;
  ClearError();
}

void TBinaryStreamer::StorePos() {
  if (FStream != nullptr) FPos = StreamPosition();
}

void TBinaryStreamer::RestorePos() {
  if (FStream != nullptr) FStream->SetPosition(FPos);
}

Text TBinaryStreamer::ErrorMessage() {
  Text Result = std::move(FErrorMessage);
  ClearError();
  return Result;
}

void TBinaryStreamer::SetErrorFmt(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs) {
  SetError(Format(APattern, AArgs));
}

int32_t TBinaryStreamer::StreamRead(void* ABuffer, int32_t ACount) {
  if (FMemory != nullptr) return FMemory->Read(ABuffer, ACount);
  return FStream != nullptr ? FStream->Read(ABuffer, ACount) : 0;
}

int32_t TBinaryStreamer::StreamWrite(const void* ABuffer, int32_t ACount) {
  if (FMemory != nullptr) return FMemory->Write(ABuffer, ACount);
  return FStream != nullptr ? FStream->Write(ABuffer, ACount) : 0;
}

int64_t TBinaryStreamer::StreamPosition() {
  if (FMemory != nullptr) return FMemory->Position();
  return FStream != nullptr ? FStream->Position() : 0;
}

void TBinaryStreamer::WriteBytes(int32_t ACount, const void* ABuffer) {
  // The position tells what reached the stream, whatever Write returns.
  const int64_t Before = StreamPosition();
  StreamWrite(ABuffer, ACount);
  const int64_t Advance = StreamPosition() - Before;
  if (Advance != ACount) [[unlikely]]
    SetErrorFmt(u"Expected %d bytes but %d are written.", {ACount, Advance});
}

void TBinaryStreamer::ReadBytes(int32_t ACount, void* ABuffer) {
  const int32_t Delivered = StreamRead(ABuffer, ACount);
  if (Delivered != ACount) [[unlikely]]
    SetErrorFmt(u"Expected %d bytes but %d are read.", {ACount, Delivered});
}

template <typename T>
T TBinaryStreamer::ReadValue() {
  T Value{};
  ReadBytes(sizeof(T), &Value);
  ToLittleEndian(Value);
  return Value;
}

template <typename T>
void TBinaryStreamer::WriteValue(T AValue) {
  ToLittleEndian(AValue);
  WriteBytes(sizeof(T), &AValue);
}

int32_t TBinaryStreamer::StreamInteger() { return ReadValue<int32_t>(); }
void TBinaryStreamer::SetStreamInteger(int32_t AValue) { WriteValue(AValue); }
int64_t TBinaryStreamer::StreamInt64() { return ReadValue<int64_t>(); }
void TBinaryStreamer::SetStreamInt64(int64_t AValue) { WriteValue(AValue); }
float TBinaryStreamer::StreamSingle() { return std::bit_cast<float>(ReadValue<uint32_t>()); }
void TBinaryStreamer::SetStreamSingle(float AValue) { WriteValue(std::bit_cast<uint32_t>(AValue)); }
double TBinaryStreamer::StreamDouble() { return std::bit_cast<double>(ReadValue<uint64_t>()); }
void TBinaryStreamer::SetStreamDouble(double AValue) { WriteValue(std::bit_cast<uint64_t>(AValue)); }
double TBinaryStreamer::StreamDateTime() { return StreamDouble(); }
void TBinaryStreamer::SetStreamDateTime(double AValue) { SetStreamDouble(AValue); }
bool TBinaryStreamer::StreamBoolean() { return ReadValue<uint8_t>() != 0; }
void TBinaryStreamer::SetStreamBoolean(bool AValue) { WriteValue<uint8_t>(AValue ? 1 : 0); }
