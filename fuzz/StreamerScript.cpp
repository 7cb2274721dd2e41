/*
 * Splits the input into a script and a stream, then runs one streamer operation per script byte,
 * so the input decides both the data and the order of reads.
 */
#include "fuzz/StreamerScript.h"

#include <algorithm>

#include "core/MemoryStream.h"
#include "streaming/BinaryStreamer.h"

void RunStreamerScript(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return;
  // Capped by what is left: ten bytes starting with 200 give a nine-byte script and an empty
  // stream.
  const size_t ScriptSize = std::min<size_t>(AData[0], ASize - 1);
  const uint8_t* Script = AData + 1;
  TMemoryStream Stream;
  Stream.Write(Script + ScriptSize, static_cast<int32_t>(ASize - 1 - ScriptSize));
  Stream.SetPosition(0);
  TBinaryStreamer Streamer(&Stream);
  TStringList Strings;
  for (size_t I = 0; I < ScriptSize; ++I) {
    const uint8_t Op = Script[I];
    int32_t Version = 0;
    uint64_t Generic = 0;
    // The low four bits reach all sixteen cases, so no script byte is wasted; 0x1B is case 11 with
    // bit 4 set, which passes true.
    switch (Op & 0x0F) {
      case 0: Streamer.StreamInteger(); break;
      case 1: Streamer.StreamInt64(); break;
      case 2: Streamer.StreamSingle(); break;
      case 3: Streamer.StreamDouble(); break;
      case 4: Streamer.StreamDateTime(); break;
      case 5: Streamer.StreamBoolean(); break;
      case 6: Streamer.StreamString(); break;
      case 7: Streamer.ReadHeader(u"KALVENTRA", Version); break;
      case 8: Streamer.ReadStrings(Strings); break;
      case 9: Streamer.ReadBlob(); break;
      case 10: Streamer.ReadEndOfStream(); break;
      case 11: Streamer.SetANSI((Op & 0x10) != 0); break;
      case 12: Streamer.ErrorMessage(); break;
      case 13: Streamer.StorePos(); break;
      case 14: Streamer.RestorePos(); break;
      case 15: Streamer.ReadGenericFromStream(Generic); break;
    }
  }
}
