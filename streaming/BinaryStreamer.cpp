/*
 * Turns values, texts, lists, blobs and headers into a plain run of bytes on a TStream and back.
 * Counts carry the structure: a text is its length and its units, a list is a count and its texts,
 * a blob is a size and its bytes. A value that cannot be read in full leaves a message in
 * FErrorMessage and comes back empty or padded with zeros, so a caller can run a whole sequence
 * and look once at the end. FANSIStrings selects the text layout in both directions, so reader and
 * writer have to switch it at the same point of the sequence.
 */
#include "streaming/BinaryStreamer.h"

#include <cstring>

#include "core/Exceptions.h"
#include "platform/AnsiCodePage.h"

TBinaryStreamer::TBinaryStreamer(TStream* AStream) {
  if (AStream != nullptr) StartStreaming(AStream);
}

void TBinaryStreamer::StartStreaming(TStream* AStream) {
  FStream = AStream;
  // Null for any other kind of stream. The read and write helpers try FMemory before FStream, so
  // it must be replaced together with FStream, or bytes would still go to the stream attached
  // before.
  FMemory = dynamic_cast<TMemoryStream*>(AStream);
  FPos = FStream != nullptr ? StreamPosition() : 0;
  ClearError();
}

// There is one stored position, not a stack: ReadHeader calls this too and replaces whatever the
// caller stored.
void TBinaryStreamer::StorePos() {
  if (FStream != nullptr) FPos = StreamPosition();
}

void TBinaryStreamer::RestorePos() {
  if (FStream != nullptr) FStream->SetPosition(FPos);
}

Text TBinaryStreamer::ErrorMessage() {
  // A moved-from text has no guaranteed content, so the explicit clear is what makes HasError
  // false afterwards.
  Text Result = std::move(FErrorMessage);
  ClearError();
  return Result;
}

void TBinaryStreamer::SetErrorFmt(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs) {
  SetError(Format(APattern, AArgs));
}

void TBinaryStreamer::RecordShortWrite(int32_t ACount, int64_t AAdvance) {
  SetErrorFmt(u"Expected %d bytes but %d are written.", {ACount, AAdvance});
}

void TBinaryStreamer::RecordShortRead(int64_t ACount, int64_t ADelivered) {
  SetErrorFmt(u"Expected %d bytes but %d are read.", {ACount, ADelivered});
}

// ReadEndOfStream uses this in ANSI mode, while WriteEndOfStream takes its length from EndMarker,
// so the two have to agree.
int32_t EndOfStreamLength = 2;

namespace {
const Text EndMarker = u"\r\n";
}

bool NarrowChar(char16_t AChar, uint8_t& AByte) {
  if (AChar <= 0xFF) {
    AByte = static_cast<uint8_t>(AChar);
    return true;
  }
  AByte = '?';
  return false;
}

bool NarrowString(std::u16string_view AText, std::string& ABytes) {
  ABytes.resize(AText.size());
  bool AllFit = true;
  for (size_t I = 0; I < AText.size(); ++I) {
    uint8_t Byte;
    // The call stands before the && so that it runs for each unit. The other way round, the first
    // "?" would end the conversion and leave Byte unset.
    AllFit = NarrowChar(AText[I], Byte) && AllFit;
    ABytes[I] = static_cast<char>(Byte);
  }
  return AllFit;
}

void TBinaryStreamer::SetANSI(bool bANSIStrings) {
  FANSIStrings = bANSIStrings;
  ClearError();
}

void TBinaryStreamer::WriteCounted(const void* ABuffer, int32_t ACount) {
  const int32_t Written = StreamWrite(ABuffer, ACount);
  if (Written != ACount) SetErrorFmt(u"Expected %d bytes but %d are written.", {ACount, Written});
}

// The length counts UTF-16 code units, so a character made of a surrogate pair counts as two and
// becomes two question marks in ANSI mode.
void TBinaryStreamer::SetStreamString(const Text& AValue) {
  const auto Length = static_cast<int32_t>(AValue.size());
  if (FANSIStrings) {
    SetStreamInteger(Length);
    if (Length == 0) return;
    // Short texts, the usual ones, are narrowed without a heap allocation.
    uint8_t Small[256];
    std::string Large;
    uint8_t* Bytes = Small;
    // 256 units still fit in Small; 257 go to Large.
    if (AValue.size() > sizeof Small) {
      Large.resize(AValue.size());
      Bytes = reinterpret_cast<uint8_t*>(Large.data());
    }
    for (size_t I = 0; I < AValue.size(); ++I)
      Bytes[I] = AValue[I] <= 0xFF ? static_cast<uint8_t>(AValue[I]) : uint8_t{'?'};
    WriteCounted(Bytes, Length);
    return;
  }
  SetStreamInteger(Length);
  // An empty text is its zero length alone. StreamString likewise returns before it asks for a
  // char size.
  if (Length == 0) return;
  // Bytes per code unit. "AB" becomes 2, 2 and 41 00 42 00, twelve bytes in all.
  SetStreamInteger(2);
  if constexpr (std::endian::native == std::endian::little) {
    WriteCounted(AValue.data(), Length * 2);
  } else {
    Text Units = AValue;
    for (char16_t& Unit : Units) ToLittleEndian(Unit);
    WriteCounted(Units.data(), Length * 2);
  }
}

Text TBinaryStreamer::StreamString() {
  if (FANSIStrings) return ReadANSIString();
  const int32_t Length = StreamInteger();
  // Checked before the text is allocated, so a corrupt length costs no memory. The stream stays
  // just behind the length.
  if (Length > MaxStringLength) {
    SetErrorFmt(u"Stringlength %d exceeds max of %d.", {Length, MaxStringLength});
    return Text();
  }
  if (Length == 0) return Text();
  // A char size cut off by the end of the stream has zeros for its missing bytes. If that does not
  // make 2, this message replaces the one about the short read.
  if (StreamInteger() != 2) {
    SetError(u"Unexpected char size");
    return Text();
  }
  // Tested after the char size, so a negative length has used eight bytes of the stream. A length
  // of -3 is recorded as -6 bytes expected.
  if (Length < 0) {
    RecordShortRead(int64_t{Length} * 2, 0);
    return Text();
  }
  // From a memory stream that holds the whole text, in one copy.
  if constexpr (std::endian::native == std::endian::little) {
    if (const uint8_t* Bytes = MemoryAhead(int64_t{Length} * 2)) {
      // The text may start at any byte of the stream: copied as bytes.
      Text Result(static_cast<size_t>(Length), u'\0');
      std::memcpy(Result.data(), Bytes, static_cast<size_t>(Length) * 2);
      // MemoryAhead does not move the position. Without the seek the next read would start inside
      // this text.
      FMemory->Seek(int64_t{Length} * 2, TSeekOrigin::Current);
      return Result;
    }
  }
  // A short read keeps the announced length; the part not read is zero.
  Text Result(static_cast<size_t>(Length), u'\0');
  // Length is between 1 and 8192 here, so doubling it cannot overflow.
  ReadBytes(Length * 2, Result.data());
  for (char16_t& Unit : Result) ToLittleEndian(Unit);
  return Result;
}

// The length counts bytes and no char size follows it. ReadHeader calls this directly to try the
// ANSI form, whatever FANSIStrings says.
Text TBinaryStreamer::ReadANSIString() {
  const int32_t Length = StreamInteger();
  if (Length > MaxStringLength) {
    SetErrorFmt(u"Stringlength %d exceeds max of %d.", {Length, MaxStringLength});
    return Text();
  }
  if (Length == 0) return Text();
  if (Length < 0) {
    RecordShortRead(Length, 0);
    return Text();
  }
  if (const uint8_t* Bytes = MemoryAhead(Length)) {
    Text Result = platform::AnsiToText(std::string_view(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(Length)));
    FMemory->Seek(Length, TSeekOrigin::Current);
    return Result;
  }
  // Filled with zeros first, so a short read passes on the announced number of bytes.
  std::string Bytes(static_cast<size_t>(Length), '\0');
  ReadBytes(Length, Bytes.data());
  return platform::AnsiToText(Bytes);
}

void TBinaryStreamer::WriteHeader(const Text& AHeaderID, int32_t AVersion) {
  SetStreamString(AHeaderID);
  SetStreamInteger(AVersion);
}

bool TBinaryStreamer::ReadHeader(const Text& AHeaderID, int32_t& AVersion) {
  StorePos();
  // An ANSI header "X" with version 7 is 01 00 00 00 58 07 00 00 00. Read as UTF-16, the bytes 58
  // 07 00 00 land in the char size, which is not 2, so the text comes back empty and the ANSI
  // attempt follows.
  bool Matched = StreamString() == AHeaderID;
  if (!Matched) {
    // A header written in ANSI mode is accepted whatever the current mode.
    RestorePos();
    ClearError();
    const Text Found = ReadANSIString();
    Matched = Found == AHeaderID;
    if (!Matched) {
      SetErrorFmt(u"Expected header \"%s\" but found \"%s\".", {AHeaderID, Found});
      RestorePos();
    }
  }
  AVersion = -1;
  if (!Matched) return false;
  // Also drops an error recorded before the header, so the result below depends on the read of the
  // version alone.
  ClearError();
  AVersion = StreamInteger();
  return !HasError();
}

void TBinaryStreamer::WriteStrings(const TStringList& AStrings) {
  SetStreamInteger(AStrings.Count());
  for (int32_t I = 0; I < AStrings.Count(); ++I) SetStreamString(AStrings.Strings(I));
}

void TBinaryStreamer::ReadStrings(TStringList& AStrings) {
  const int32_t Count = StreamInteger();
  for (int32_t I = 0; I < Count; ++I) {
    // A count larger than the stream holds ends with the first text that
    // is not there: its read records the error, and nothing is added.
    const bool Exhausted = FStream == nullptr || FStream->Position() >= FStream->Size();
    // A text refused for its length or char size does not end the loop; it is added as an empty
    // one.
    Text Item = StreamString();
    if (Exhausted) break;
    AStrings.Add(std::move(Item));
  }
}

void TBinaryStreamer::WriteBlob(TStream& AStream) {
  const int64_t Size = AStream.Size();
  // Raised before the size is written, so the target is unchanged. Within the limit the cast to
  // int32_t loses nothing.
  if (Size > MaxBlobSize)
    throw EStreamError(Format(u"Blob size %d exceeds max of %d.", {Size, MaxBlobSize}));
  SetStreamInteger(static_cast<int32_t>(Size));
  // A count of 0 makes CopyFrom take the whole source from its first byte, wherever the source was
  // positioned.
  if (Size > 0 && FStream != nullptr) FStream->CopyFrom(AStream, 0);
}

std::unique_ptr<TMemoryStream> TBinaryStreamer::ReadBlob() {
  auto Result = std::make_unique<TMemoryStream>();
  // With an error pending not even the size is consumed.
  if (HasError()) return Result;
  const int32_t Size = StreamInteger();
  if (Size < 0) SetError(u"Negative BLOB size found.");
  if (Size > MaxBlobSize) SetErrorFmt(u"Blob size %d exceeds max of %d.", {Size, MaxBlobSize});
  const int64_t Remaining = FStream != nullptr ? FStream->Size() - FStream->Position() : 0;
  // The checks run in turn and the last one that fails leaves its message: a size of 50000001 in a
  // short stream ends up as too small, not as above the limit.
  if (Size > Remaining) SetError(u"Stream too small for expected data.");
  // Size must be above 0 here, because CopyFrom takes a count of 0 as the whole stream.
  if (!HasError() && Size > 0) Result->CopyFrom(*FStream, Size);
  return Result;
}

void TBinaryStreamer::WriteEndOfStream() {
  if (!FANSIStrings) {
    // In this mode the marker is an ordinary text with length and char size, twelve bytes long; in
    // ANSI mode it is the two bare bytes.
    SetStreamString(EndMarker);
    return;
  }
  std::string Bytes;
  NarrowString(EndMarker, Bytes);
  StreamWrite(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

bool TBinaryStreamer::ReadEndOfStream() {
  Text Marker;
  if (FANSIStrings) {
    // Raw bytes with no count in front; a marker cut short is absent.
    std::string Bytes(static_cast<size_t>(std::max(EndOfStreamLength, 0)), '\0');
    // Calls StreamRead and not ReadBytes, so a missing marker returns false without recording an
    // error.
    if (StreamRead(Bytes.data(), EndOfStreamLength) != EndOfStreamLength) return false;
    Marker = platform::AnsiToText(Bytes);
  } else {
    Marker = StreamString();
  }
  return Marker == EndMarker && !HasError();
}
