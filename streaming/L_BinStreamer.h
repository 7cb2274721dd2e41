#pragma once
// Typed values over a byte stream, without tags or alignment: a reader asks
// for the same values in the same order the writer wrote them. Reading a
// property consumes the next value; setting one writes it. Failures never
// raise: the newest one is recorded until ErrorMessage is read or something
// clears it, and every operation goes on regardless.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "core/Format.h"
#include "core/MemoryStream.h"
#include "core/Stream.h"
#include "core/Text.h"

class TBinaryStreamer {
 public:
  // The stream is not owned; the caller keeps it alive while it is attached.
  explicit TBinaryStreamer(TStream* AStream = nullptr);

  // Attaches AStream, stores its position and clears the error; the text
  // mode stays as it is.
  void StartStreaming(TStream* AStream);
  void StorePos();
  void RestorePos();

  // Fixed-size values, little-endian whatever the host. A read that comes up
  // short returns a value whose missing bytes are zero.
  int32_t StreamInteger() { return ReadValue<int32_t>(); }
  void SetStreamInteger(int32_t AValue) { WriteValue(AValue); }
  int64_t StreamInt64() { return ReadValue<int64_t>(); }
  void SetStreamInt64(int64_t AValue) { WriteValue(AValue); }
  float StreamSingle() { return std::bit_cast<float>(ReadValue<uint32_t>()); }
  void SetStreamSingle(float AValue) { WriteValue(std::bit_cast<uint32_t>(AValue)); }
  double StreamDouble() { return std::bit_cast<double>(ReadValue<uint64_t>()); }
  void SetStreamDouble(double AValue) { WriteValue(std::bit_cast<uint64_t>(AValue)); }
  // Days since 1899-12-30; the fraction is the time of day.
  double StreamDateTime() { return StreamDouble(); }
  void SetStreamDateTime(double AValue) { SetStreamDouble(AValue); }
  // Any non-zero byte reads as true; true is written as 1.
  bool StreamBoolean() { return ReadValue<uint8_t>() != 0; }
  void SetStreamBoolean(bool AValue) { WriteValue<uint8_t>(AValue ? 1 : 0); }

  bool HasError() const { return !FErrorMessage.empty(); }
  bool ErrorEncountered() const { return HasError(); }
  // Returns the recorded error and clears it.
  Text ErrorMessage();

 private:
  void ClearError() { FErrorMessage.clear(); }
  void SetError(Text AMessage) { FErrorMessage = std::move(AMessage); }
  void SetErrorFmt(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs);

  // The values' bytes go through these two; they are defined here so that a
  // value on a memory stream costs about a memcpy of its size.
  void WriteBytes(int32_t ACount, const void* ABuffer) {
    // The position tells what reached the stream, whatever Write returns.
    const int64_t Before = StreamPosition();
    StreamWrite(ABuffer, ACount);
    const int64_t Advance = StreamPosition() - Before;
    if (Advance != ACount) [[unlikely]]
      RecordShortWrite(ACount, Advance);
  }
  void ReadBytes(int32_t ACount, void* ABuffer) {
    const int32_t Delivered = StreamRead(ABuffer, ACount);
    if (Delivered != ACount) [[unlikely]]
      RecordShortRead(ACount, Delivered);
  }

  // Out of line, so that the two above stay small enough to inline.
  void RecordShortWrite(int32_t ACount, int64_t AAdvance);
  void RecordShortRead(int32_t ACount, int32_t ADelivered);

  int32_t StreamRead(void* ABuffer, int32_t ACount) {
    if (FMemory != nullptr) return FMemory->Read(ABuffer, ACount);
    return FStream != nullptr ? FStream->Read(ABuffer, ACount) : 0;
  }
  int32_t StreamWrite(const void* ABuffer, int32_t ACount) {
    if (FMemory != nullptr) return FMemory->Write(ABuffer, ACount);
    return FStream != nullptr ? FStream->Write(ABuffer, ACount) : 0;
  }
  int64_t StreamPosition() {
    if (FMemory != nullptr) return FMemory->Position();
    return FStream != nullptr ? FStream->Position() : 0;
  }

  // Values travel little-endian; on a big-endian host the bytes are turned.
  template <typename T>
  static void ToLittleEndian(T& AValue) {
    if constexpr (std::endian::native == std::endian::big) {
      auto* Bytes = reinterpret_cast<uint8_t*>(&AValue);
      std::reverse(Bytes, Bytes + sizeof(T));
    }
  }
  template <typename T>
  T ReadValue() {
    T Value{};
    ReadBytes(sizeof(T), &Value);
    ToLittleEndian(Value);
    return Value;
  }
  template <typename T>
  void WriteValue(T AValue) {
    ToLittleEndian(AValue);
    WriteBytes(sizeof(T), &AValue);
  }

  TStream* FStream = nullptr;
  // The same stream when it is a memory stream: the hot path reads and
  // writes it without virtual calls.
  TMemoryStream* FMemory = nullptr;
  bool FANSIStrings = false;
  int64_t FPos = 0;
  Text FErrorMessage;
};
