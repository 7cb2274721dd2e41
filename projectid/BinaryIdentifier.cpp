/*
 * Reads at most four bytes of a file and decodes them as one integer, going through a memory
 * stream so that a short file shows up as a streamer error.
 */
#include "projectid/BinaryIdentifier.h"

#include <memory>

#include "core/MemoryStream.h"
#include "platform/Files.h"
#include "streaming/BinaryStreamer.h"

bool ReadBinaryIdentifierVersion(const Text& AFile, int32_t& AVersion) {
  const std::unique_ptr<TStream> File = platform::OpenFileForReading(AFile);
  uint8_t Head[sizeof(int32_t)];
  int32_t Got = 0;
  // A file stream may deliver fewer bytes than asked before its end.
  while (Got < static_cast<int32_t>(sizeof(Head))) {
    const int32_t Step = File->Read(Head + Got, static_cast<int32_t>(sizeof(Head)) - Got);
    if (Step <= 0) break;
    Got += Step;
  }
  TMemoryStream Data;
  Data.Write(Head, Got);
  Data.SetPosition(0);
  TBinaryStreamer Streamer;
  Streamer.StartStreaming(&Data);
  // Assigned even when the result is false, so callers must check that first.
  AVersion = Streamer.StreamInteger();
  return !Streamer.HasError();
}
