#pragma once
// Typed values over a byte stream, without tags or alignment: a reader asks
// for the same values in the same order the writer wrote them. Reading a
// property consumes the next value; setting one writes it. Failures never
// raise: the newest one is recorded until ErrorMessage is read or something
// clears it, and every operation goes on regardless.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

#include "core/Format.h"
#include "core/MemoryStream.h"
#include "core/StringList.h"
#include "core/Stream.h"
#include "core/Text.h"

// The byte length of the end marker in ANSI mode. Constant-initialised, so
// it holds before any code of the program runs.
extern int32_t EndOfStreamLength;

// Longest text a reader accepts, in code units (UTF-16 mode) or bytes (ANSI).
constexpr int32_t MaxStringLength = 8192;
// Largest blob, in bytes.
constexpr int32_t MaxBlobSize = 50000000;

// One UTF-16 code unit as one byte: its value when at most 255 (true),
// otherwise "?" (false).
bool NarrowChar(char16_t AChar, uint8_t& AByte);
// One byte for each code unit, by NarrowChar; true when no "?" was needed.
bool NarrowString(std::u16string_view AText, std::string& ABytes);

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

  // Texts are UTF-16 (the default) or ANSI, one byte a character. Clears
  // the error.
  void SetANSI(bool bANSIStrings);
  // Reading consumes the next text; setting writes one, in the current mode.
  // Readers refuse more than MaxStringLength units; writers write any length.
  Text StreamString();
  void SetStreamString(const Text& AValue);

  // A header: an identifier text and a version.
  void WriteHeader(const Text& AHeaderID, int32_t AVersion);
  // Accepts the identifier in the current mode or in ANSI form; on a
  // mismatch AVersion is -1 and the stream is back at the header's start.
  bool ReadHeader(const Text& AHeaderID, int32_t& AVersion);

  void WriteStrings(const TStringList& AStrings);
  // Appends the texts read. Stops early once the stream is exhausted, so a
  // corrupt count costs no more than the stream's own length.
  void ReadStrings(TStringList& AStrings);

  // Writes the whole of AStream, from its first byte. The one operation that
  // raises: EStreamError for a source above MaxBlobSize bytes, and the byte
  // streams' own errors while copying.
  void WriteBlob(TStream& AStream);
  // A new memory stream holding the blob, positioned at its end; empty when
  // an error is recorded before or while the size is read.
  std::unique_ptr<TMemoryStream> ReadBlob();

  // The end marker is CR LF. Read back, it is true only when the marker is
  // in place and no error is recorded, so it also tells that every read
  // before it succeeded.
  void WriteEndOfStream();
  bool ReadEndOfStream();

  // Any trivially copyable value as its bytes, in the host's byte order,
  // under the same error model as the fixed-size values. For values that
  // never leave the machine that wrote them; the typed properties are the
  // file format.
  template <typename T>
    requires std::is_trivially_copyable_v<T>
  void WriteGenericToStream(const T& AValue) {
    WriteBytes(sizeof(T), &AValue);
  }
  // False when the stream held fewer bytes than the value; AValue then has
  // the bytes that came and zeros.
  template <typename T>
    requires std::is_trivially_copyable_v<T>
  bool ReadGenericFromStream(T& AValue) {
    std::memset(static_cast<void*>(&AValue), 0, sizeof(T));
    const int32_t Delivered = StreamRead(&AValue, sizeof(T));
    if (Delivered == static_cast<int32_t>(sizeof(T))) return true;
    RecordShortRead(sizeof(T), Delivered);
    return false;
  }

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
  Text ReadANSIString();
  // Writes the bytes with the stream's own write and judges by its count.
  void WriteCounted(const void* ABuffer, int32_t ACount);

  void WriteBytes(int32_t ACount, const void* ABuffer) {
    // A memory stream's position moves by exactly what its Write returns.
    if (FMemory != nullptr) [[likely]] {
      const int32_t Written = FMemory->Write(ABuffer, ACount);
      if (Written != ACount) [[unlikely]]
        RecordShortWrite(ACount, Written);
      return;
    }
    // Elsewhere the position tells what reached the stream, whatever Write returns.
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
  void RecordShortRead(int64_t ACount, int64_t ADelivered);

  int32_t StreamRead(void* ABuffer, int32_t ACount) {
    if (FMemory != nullptr) return FMemory->Read(ABuffer, ACount);
    return FStream != nullptr ? FStream->Read(ABuffer, ACount) : 0;
  }
  int32_t StreamWrite(const void* ABuffer, int32_t ACount) {
    if (FMemory != nullptr) return FMemory->Write(ABuffer, ACount);
    return FStream != nullptr ? FStream->Write(ABuffer, ACount) : 0;
  }
  // The next ACount bytes of a memory stream in place, when it holds them all.
  const uint8_t* MemoryAhead(int64_t ACount) {
    if (FMemory == nullptr || FMemory->Position() < 0 || FMemory->Size() - FMemory->Position() < ACount) return nullptr;
    return FMemory->Memory() + FMemory->Position();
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
