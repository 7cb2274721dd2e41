// pxlib's side of the speed comparison:
//   PxlibBench write TABLE RECORDS          a table of Long, Number, Alpha, Timestamp and Date fields
//   PxlibBench read TABLE [RUNS]            median time of RUNS (default 5) runs: open, PX_get_record
//                                           for every record, PX_get_data_* for every field
//   PxlibBench write-memos TABLE RECORDS    a table of Long, BCD, memo and binary blob fields with
//                                           its blob file TABLE.mb; memos of 5 to 3000 bytes
//   PxlibBench read-memos TABLE [RUNS]      the same runs over that table, blobs read from its blob
//                                           file and BCD values as text
//   PxlibBench print-json TABLE [RUNS]      median time of RUNS runs of reading the table written by
//   PxlibBench print-csv TABLE [RUNS]       write and printing what PdxDump prints of it (JSON lines
//                                           or CSV; into memory, counted, as PdxReadBench does)
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace {

// Each record is built in one 44-byte buffer, with every field put at the sum of the sizes before
// it: ID at 0, AMOUNT at 4, NAME at 12, STAMP at 32, DAY at 40. ByHand in PdxReadBench.cpp reads
// the first four at these same fixed offsets, so a change of field order or size here must be made
// there too. Returns 0, or 1 once the library refuses the file or a record.
int Write(const char* APath, long ACount) {
  pxdoc_t* Doc = PX_new();
  // The array and the names come from the document's own allocator, because the document keeps
  // them as its field list after PX_create_file.
  auto* Fields = static_cast<pxfield_t*>(Doc->malloc(Doc, 5 * sizeof(pxfield_t), "fields"));
  Fields[0] = {PX_strdup(Doc, "ID"), pxfLong, 4, 0};
  Fields[1] = {PX_strdup(Doc, "AMOUNT"), pxfNumber, 8, 0};
  Fields[2] = {PX_strdup(Doc, "NAME"), pxfAlpha, 20, 0};
  Fields[3] = {PX_strdup(Doc, "STAMP"), pxfTimestamp, 8, 0};
  Fields[4] = {PX_strdup(Doc, "DAY"), pxfDate, 4, 0};
  if (PX_create_file(Doc, Fields, 5, APath, pxfFileTypNonIndexDB) != 0) return 1;
  std::vector<char> Record(44);
  for (long I = 0; I < ACount; ++I) {
    PX_put_data_long(Doc, Record.data(), 4, static_cast<int>(I));
    // Steps of a quarter are exact in binary, so record 3 stores precisely 0.75 and prints as
    // that.
    PX_put_data_double(Doc, Record.data() + 4, 8, static_cast<double>(I) * 0.25);
    std::string Name = "customer " + std::to_string(I);
    PX_put_data_alpha(Doc, Record.data() + 12, 20, Name.data());
    // Milliseconds counted in the table's days: record 0 gets day 733594 at midnight (2009-07-06)
    // and record 1 the next day at 00:00:01. The day repeats after 5000 records, the time of day
    // after 86400.
    PX_put_data_double(Doc, Record.data() + 32, 8,
                       (693594.0 + 40000 + static_cast<double>(I % 5000)) * 86400000.0 + static_cast<double>(I % 86400) * 1000);
    // A plain day number, stored like a Long: record 0 gets 730000, which is 1999-09-03.
    PX_put_data_long(Doc, Record.data() + 40, 4, 730000 + static_cast<int>(I % 3000));
    if (PX_put_record(Doc, Record.data()) < 0) return 1;
  }
  PX_close(Doc);
  PX_delete(Doc);
  return 0;
}

// The memo of record AIndex: in the leader, in slots of small values, or in
// blocks of its own.
std::string MemoText(long AIndex) {
  // The size goes by the index modulo 5. Record 1 gets "memo 1 " filled up to 50 bytes with 'b';
  // at size 5 the text is cut before its number, so those memos are all "memo ".
  static const size_t Sizes[] = {5, 50, 300, 3000, 100};
  std::string Text = "memo " + std::to_string(AIndex) + " ";
  Text.resize(Sizes[AIndex % 5], static_cast<char>('a' + AIndex % 26));
  return Text;
}

// Works as Write does, with a 51-byte record: ID at 0, AMOUNT at 4, NOTE at 21, DATA at 41. The
// blob file has to be set before the first record, since putting a memo or blob stores its bytes
// there and leaves a reference in the record.
int WriteMemos(const char* APath, long ACount) {
  pxdoc_t* Doc = PX_new();
  auto* Fields = static_cast<pxfield_t*>(Doc->malloc(Doc, 4 * sizeof(pxfield_t), "fields"));
  Fields[0] = {PX_strdup(Doc, "ID"), pxfLong, 4, 0};
  Fields[1] = {PX_strdup(Doc, "AMOUNT"), pxfBCD, 17, 2};
  Fields[2] = {PX_strdup(Doc, "NOTE"), pxfMemoBLOb, 20, 0};
  Fields[3] = {PX_strdup(Doc, "DATA"), pxfBLOb, 10, 0};
  if (PX_create_file(Doc, Fields, 4, APath, pxfFileTypNonIndexDB) != 0) return 1;
  std::string Blobs = APath;
  // Swaps the last two characters, so "items.db" becomes "items.mb". The path must end in a
  // two-letter extension; ReadAll derives the name in the same way and finds the file only while
  // both agree.
  Blobs.replace(Blobs.size() - 2, 2, "mb");
  if (PX_set_blob_file(Doc, Blobs.c_str()) != 0) return 1;
  std::vector<char> Record(51);
  for (long I = 0; I < ACount; ++I) {
    // The buffer is shared by all records, so it is cleared to keep bytes of the previous one out
    // of this one.
    std::fill(Record.begin(), Record.end(), '\0');
    // The last two digits of the index become the decimals, keeping a leading zero: 123 gives
    // "123.23" and 7 gives "7.07".
    std::string Amount = std::to_string(I) + "." + std::to_string(I % 100 / 10) + std::to_string(I % 10);
    std::string Memo = MemoText(I);
    // The 64 bytes all hold the index's low byte, so the content repeats every 256 records and
    // includes zero bytes.
    std::string Data(64, static_cast<char>(I));
    PX_put_data_long(Doc, Record.data(), 4, static_cast<int>(I));
    // The 2 is the number of decimals, as in the field's description, and not the field's size of
    // 17.
    PX_put_data_bcd(Doc, Record.data() + 4, 2, Amount.data());
    PX_put_data_blob(Doc, Record.data() + 21, 20, Memo.data(), static_cast<int>(Memo.size()));
    PX_put_data_blob(Doc, Record.data() + 41, 10, Data.data(), static_cast<int>(Data.size()));
    if (PX_put_record(Doc, Record.data()) < 0) return 1;
  }
  PX_close(Doc);
  PX_delete(Doc);
  return 0;
}

// Opens, reads and closes the table in one call, so that a timed run covers all of it. Numbers go
// into the sum by value, texts and blobs by their length, which makes the result depend on every
// value fetched. A table that can't be opened ends the program with exit code 1.
double ReadAll(const char* APath) {
  pxdoc_t* Doc = PX_new();
  if (PX_open_file(Doc, APath) < 0) std::exit(1);
  const int Fields = PX_get_num_fields(Doc);
  const int Records = PX_get_num_records(Doc);
  pxfield_t* Info = PX_get_fields(Doc);
  // The blob file, for a table with blob fields.
  bool HasBlobs = false;
  for (int F = 0; F < Fields; ++F) HasBlobs = HasBlobs || Info[F].px_ftype == pxfMemoBLOb || Info[F].px_ftype == pxfBLOb;
  std::string Blobs = APath;
  Blobs.replace(Blobs.size() - 2, 2, "mb");
  // The blob file is opened only for a table that has such fields. If that fails, the flag turns
  // false and the blob fields are passed over, adding nothing to the sum.
  HasBlobs = HasBlobs && PX_set_blob_file(Doc, Blobs.c_str()) == 0;
  std::vector<char> Record(static_cast<size_t>(Doc->px_head->px_recordsize));
  double Sum = 0;
  for (int I = 0; I < Records; ++I) {
    if (PX_get_record(Doc, I, Record.data()) == nullptr) continue;
    int Offset = 0;
    for (int F = 0; F < Fields; ++F) {
      char* Data = Record.data() + Offset;
      switch (Info[F].px_ftype) {
        case pxfLong: {
          long Value;
          // The getters return more than 0 only when they deliver a value; a null field leaves
          // Value unset, so it must not be read then.
          if (PX_get_data_long(Doc, Data, Info[F].px_flen, &Value) > 0) Sum += static_cast<double>(Value);
          break;
        }
        case pxfNumber:
        case pxfTimestamp: {
          double Value;
          if (PX_get_data_double(Doc, Data, Info[F].px_flen, &Value) > 0) Sum += Value;
          break;
        }
        case pxfBCD: {
          char* Value = nullptr;
          if (PX_get_data_bcd(Doc, reinterpret_cast<unsigned char*>(Data), Info[F].px_fdc, &Value) > 0 &&
              Value != nullptr) {
            Sum += static_cast<double>(std::strlen(Value));
            // The text was allocated by the library for this call and belongs to the caller;
            // without this free each record would leak one.
            Doc->free(Doc, Value);
          }
          break;
        }
        case pxfMemoBLOb:
        case pxfBLOb: {
          char* Value = nullptr;
          int Modification, Size;
          if (HasBlobs && PX_get_data_blob(Doc, Data, Info[F].px_flen, &Modification, &Size, &Value) > 0 &&
              Value != nullptr) {
            // A blob may contain zero bytes, so its length comes from the library and not from
            // strlen.
            Sum += Size;
            Doc->free(Doc, Value);
          }
          break;
        }
        default: {
          char* Value = nullptr;
          if (PX_get_data_alpha(Doc, Data, Info[F].px_flen, &Value) > 0 && Value != nullptr) {
            Sum += static_cast<double>(std::strlen(Value));
            Doc->free(Doc, Value);
          }
        }
      }
      // Runs for null and skipped fields too, since a field takes its full size in the record
      // whether or not it holds a value.
      Offset += Info[F].px_flen;
    }
  }
  PX_close(Doc);
  PX_delete(Doc);
  return Sum;
}

// Days from 0001-01-01 (day 1, as the table counts) to the serial day number
// pxlib's calendar takes.
constexpr long SerialOfDayOne = 1721425;

void Append(std::string& ALine, long AValue) {
  char Buffer[24];
  ALine.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, AValue).ptr);
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// double: 0.25 stays "0.25", 1.0 becomes "1", and 100000.0 becomes "1e+05".
void AppendNumber(std::string& ALine, double AValue) {
  char Buffer[32];
  ALine.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, AValue).ptr);
}

void AppendDate(std::string& ALine, long ADay) {
  int Year, Month, Day;
  // Day 1 becomes 1721426, the serial number of 0001-01-01.
  PX_SdnToGregorian(ADay + SerialOfDayOne, &Year, &Month, &Day);
  char Buffer[16];
  ALine.append(Buffer, static_cast<size_t>(std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02d", Year, Month, Day)));
}

// Splits the value into whole days and the rest of the day, after dropping any fraction of a
// millisecond. A rest of 3723004 is 3723 seconds and 4 thousandths, printed as T01:02:03.004; with
// no thousandths the last part is left out.
void AppendTimestamp(std::string& ALine, double AMilliseconds) {
  const auto Milliseconds = static_cast<long long>(AMilliseconds);
  const long Day = static_cast<long>(Milliseconds / 86400000);
  AppendDate(ALine, Day);
  // The LL suffix keeps the product in 64 bits where long has only 32.
  const long long Rest = Milliseconds - Day * 86400000LL;
  const int Seconds = static_cast<int>(Rest / 1000), Thousandths = static_cast<int>(Rest % 1000);
  char Buffer[24];
  const int Length = Thousandths == 0
                         ? std::snprintf(Buffer, sizeof Buffer, "T%02d:%02d:%02d", Seconds / 3600, Seconds / 60 % 60, Seconds % 60)
                         : std::snprintf(Buffer, sizeof Buffer, "T%02d:%02d:%02d.%03d", Seconds / 3600, Seconds / 60 % 60,
                                         Seconds % 60, Thousandths);
  ALine.append(Buffer, static_cast<size_t>(Length));
}

// A text as a JSON string, or as a CSV cell (quoted where it must be).
void AppendText(std::string& ALine, const char* AText, bool AJson) {
  if (AJson) {
    ALine += '"';
    for (const char* C = AText; *C != 0; ++C) {
      if (*C == '"' || *C == '\\') ALine += '\\';
      ALine += *C;
    }
    ALine += '"';
    return;
  }
  // Only a comma, a quote or a line break forces quotes around a cell. Inside them a quote is
  // doubled, so a"b becomes "a""b".
  if (std::strpbrk(AText, ",\"\r\n") == nullptr) {
    ALine += AText;
    return;
  }
  ALine += '"';
  for (const char* C = AText; *C != 0; ++C) {
    if (*C == '"') ALine += '"';
    ALine += *C;
  }
  ALine += '"';
}

// Reads the table that write makes and prints what PdxDump prints of it:
// a line of field names (CSV) or the header (JSON, its figures as PdxDump
// gives them), then one line a record; the bytes printed.
double Print(const char* APath, bool AJson) {
  pxdoc_t* Doc = PX_new();
  if (PX_open_file(Doc, APath) < 0) std::exit(1);
  const int Fields = PX_get_num_fields(Doc);
  const int Records = PX_get_num_records(Doc);
  pxfield_t* Info = PX_get_fields(Doc);
  // Sized by the file's header, 44 for the table Write makes.
  std::vector<char> Record(static_cast<size_t>(Doc->px_head->px_recordsize));
  std::string Line;
  double Printed = 0;
  if (AJson) {
    Line = "{\"recordSize\":" + std::to_string(Doc->px_head->px_recordsize) + ",\"fields\":[";
    for (int F = 0; F < Fields; ++F) {
      if (F > 0) Line += ',';
      Line += "{\"name\":";
      AppendText(Line, Info[F].px_fname, true);
      Line += ",\"type\":" + std::to_string(Info[F].px_ftype) + ",\"size\":" + std::to_string(Info[F].px_flen) + "}";
    }
    Line += "]}\n";
  } else {
    for (int F = 0; F < Fields; ++F) {
      if (F > 0) Line += ',';
      AppendText(Line, Info[F].px_fname, false);
    }
    Line += "\r\n";
  }
  Printed += static_cast<double>(Line.size());
  for (int I = 0; I < Records; ++I) {
    if (PX_get_record(Doc, I, Record.data()) == nullptr) continue;
    // Clearing empties the string but in practice keeps its memory, so later rows need no new
    // allocation.
    Line.clear();
    if (AJson) Line += '[';
    int Offset = 0;
    for (int F = 0; F < Fields; ++F) {
      if (F > 0) Line += ',';
      char* Data = Record.data() + Offset;
      const int Length = Info[F].px_flen;
      // Stays false for a null value, which then prints as null in JSON and as an empty cell in
      // CSV.
      bool Shown = false;
      switch (Info[F].px_ftype) {
        case pxfLong:
        case pxfDate: {
          long Value;
          if (PX_get_data_long(Doc, Data, Length, &Value) > 0) {
            Shown = true;
            if (Info[F].px_ftype == pxfLong) {
              Append(Line, Value);
            } else {
              // JSON has no date type, so dates and timestamps are quoted there. Record 1 prints
              // as [1,0.25,"customer 1","2009-07-07T00:00:01","1999-09-04"].
              if (AJson) Line += '"';
              AppendDate(Line, Value);
              if (AJson) Line += '"';
            }
          }
          break;
        }
        case pxfNumber:
        case pxfTimestamp: {
          double Value;
          if (PX_get_data_double(Doc, Data, Length, &Value) > 0) {
            Shown = true;
            if (Info[F].px_ftype == pxfNumber) {
              AppendNumber(Line, Value);
            } else {
              if (AJson) Line += '"';
              AppendTimestamp(Line, Value);
              if (AJson) Line += '"';
            }
          }
          break;
        }
        // Every type without a case of its own is fetched as Alpha text, so a field of a new type
        // in Write needs a case here as well.
        default: {
          char* Value = nullptr;
          if (PX_get_data_alpha(Doc, Data, Length, &Value) > 0 && Value != nullptr) {
            Shown = true;
            AppendText(Line, Value, AJson);
            Doc->free(Doc, Value);
          }
        }
      }
      if (!Shown && AJson) Line += "null";
      Offset += Length;
    }
    Line += AJson ? "]\n" : "\r\n";
    Printed += static_cast<double>(Line.size());
  }
  PX_close(Doc);
  PX_delete(Doc);
  return Printed;
}

}  // namespace

int main(int argc, char** argv) {
  // The write modes end here, untimed, with the writer's result as exit code. A RECORDS that isn't
  // a number counts as 0 and gives a table without records.
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], std::strtol(argv[3], nullptr, 10));
  if (argc == 4 && std::strcmp(argv[1], "write-memos") == 0)
    return WriteMemos(argv[2], std::strtol(argv[3], nullptr, 10));
  const bool PrintJson = std::strcmp(argv[1], "print-json") == 0, PrintCsv = std::strcmp(argv[1], "print-csv") == 0;
  if (argc < 3 || (std::strcmp(argv[1], "read") != 0 && std::strcmp(argv[1], "read-memos") != 0 && !PrintJson && !PrintCsv)) {
    std::fprintf(stderr,
                 "usage: PxlibBench write|write-memos TABLE RECORDS | PxlibBench read|read-memos|print-json|print-csv "
                 "TABLE [RUNS]\n");
    return 2;
  }
  // The library is set up and shut down outside the loop, so neither is part of a measured run.
  PX_boot();
  const int Runs = argc > 3 ? std::atoi(argv[3]) : 5;
  std::vector<double> Times;
  double Check = 0;
  for (int Run = 0; Run < Runs; ++Run) {
    const auto Start = std::chrono::steady_clock::now();
    // Summing the results over all runs and printing them keeps the work from being optimised
    // away; the printed check therefore grows with the number of runs.
    Check += PrintJson || PrintCsv ? Print(argv[2], PrintJson) : ReadAll(argv[2]);
    Times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
  }
  // Sorted so that the middle entry is the median: the third of 5 runs, or the upper of the two
  // middle ones for an even number.
  std::sort(Times.begin(), Times.end());
  std::printf("pxlib, %s: median %.2f ms of %d runs (check %g)\n",
              PrintJson  ? "print the JSON lines PdxDump prints"
              : PrintCsv ? "print the CSV PdxDump prints"
                         : "open and get every field",
              Times[Times.size() / 2], Runs, Check);
  PX_shutdown();
  return 0;
}
