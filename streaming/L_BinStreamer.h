#pragma once
// Typed values over a byte stream, without tags or alignment: a reader asks
// for the same values in the same order the writer wrote them. Reading a
// property consumes the next value; setting one writes it. Failures never
// raise: the newest one is recorded until ErrorMessage is read or something
// clears it, and every operation goes on regardless.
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
  int32_t StreamInteger();
  void SetStreamInteger(int32_t AValue);
  int64_t StreamInt64();
  void SetStreamInt64(int64_t AValue);
  float StreamSingle();
  void SetStreamSingle(float AValue);
  double StreamDouble();
  void SetStreamDouble(double AValue);
  // Days since 1899-12-30; the fraction is the time of day.
  double StreamDateTime();
  void SetStreamDateTime(double AValue);
  // Any non-zero byte reads as true; true is written as 1.
  bool StreamBoolean();
  void SetStreamBoolean(bool AValue);

  bool HasError() const { return !FErrorMessage.empty(); }
  bool ErrorEncountered() const { return HasError(); }
  // Returns the recorded error and clears it.
  Text ErrorMessage();

 private:
  void ClearError() { FErrorMessage.clear(); }
  void SetError(Text AMessage) { FErrorMessage = std::move(AMessage); }
  void SetErrorFmt(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs);

  void WriteBytes(int32_t ACount, const void* ABuffer);
  void ReadBytes(int32_t ACount, void* ABuffer);
  int32_t StreamRead(void* ABuffer, int32_t ACount);
  int32_t StreamWrite(const void* ABuffer, int32_t ACount);
  int64_t StreamPosition();

  template <typename T>
  T ReadValue();
  template <typename T>
  void WriteValue(T AValue);

  TStream* FStream = nullptr;
  // The same stream when it is a memory stream: the hot path reads and
  // writes it without virtual calls.
  TMemoryStream* FMemory = nullptr;
  bool FANSIStrings = false;
  int64_t FPos = 0;
  Text FErrorMessage;
};
