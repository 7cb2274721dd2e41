/*
 * Keeps the attachment, one remembered position and one error message; the header's inline reads
 * and writes come here only when a count falls short.
 */
#include "streaming/L_BinStreamer.h"

TBinaryStreamer::TBinaryStreamer(TStream* AStream) {
  if (AStream != nullptr) StartStreaming(AStream);
}

void TBinaryStreamer::StartStreaming(TStream* AStream) {
  FStream = AStream;
  // Null for other stream types, which then go through FStream's virtual calls. Set before
  // StreamPosition, which asks FMemory first and would otherwise answer from the previous stream.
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
  // A moved-from text may still hold characters; clearing it makes HasError false.
  ClearError();
  return Result;
}

void TBinaryStreamer::SetErrorFmt(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs) {
  SetError(Format(APattern, AArgs));
}

void TBinaryStreamer::RecordShortWrite(int32_t ACount, int64_t AAdvance) {
  SetErrorFmt(u"Expected %d bytes but %d are written.", {ACount, AAdvance});
}

void TBinaryStreamer::RecordShortRead(int32_t ACount, int32_t ADelivered) {
  SetErrorFmt(u"Expected %d bytes but %d are read.", {ACount, ADelivered});
}
