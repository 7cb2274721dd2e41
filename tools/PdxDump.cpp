// Shows what the launcher's Paradox reader makes of a table file:
//   PdxDump TABLE.DB            header, fields, and every record's fields as text
//   PdxDump TABLE.DB --count    header and fields only, and the records read
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Conversions.h"
#include "core/Exceptions.h"
#include "paradox/PdxFile.h"
#include "platform/Locale.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--count") != 0)) {
    std::fprintf(stderr, "usage: PdxDump TABLE.DB [--count]\n");
    return 2;
  }
  FormatSettings = platform::UserFormatSettings();
  try {
    TPdxFile Table(Utf8ToText(argv[1]));
    const TPdxFileHeaderRecord Header = Table.Header();
    std::printf("record size %u, header size %u, file type %u, version %u, block %u KiB, blocks %u\n",
                Header.RecordSize, Header.HeaderSize, Header.FileType, Header.FileVersionID, Header.MaxTableSize,
                Header.FileBlocks);
    std::printf("fields %d, records %d (header)\n", Table.FieldCount(), Table.RecordCount());
    for (int32_t I = 0; I < Table.FieldCount(); ++I) {
      const TPdxFieldInfo* Field = Table.FieldInfos(I);
      std::printf("  %d %s %s(%u)\n", I, TextToUtf8(Field->Name()).c_str(), TextToUtf8(Field->TypeName()).c_str(),
                  Field->FieldSize());
    }
    int32_t Read = 0;
    for (; TPdxRecord* Record = Table.RecordInfo(Read); ++Read) {
      if (argc == 3) continue;
      std::string Line;
      for (int32_t I = 0; I < Table.FieldCount(); ++I) {
        if (I > 0) Line += " | ";
        Line += TextToUtf8(Record->FieldAsString(Table.FieldInfos(I)->Name(), u"?"));
      }
      std::printf("%d: %s\n", Read, Line.c_str());
    }
    std::printf("records read %d\n", Read);
  } catch (const Exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    return 1;
  }
  return 0;
}
