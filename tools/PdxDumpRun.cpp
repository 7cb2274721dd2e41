#include "tools/PdxDumpRun.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/Exceptions.h"
#include "paradox/PdxFieldTypes.h"
#include "platform/CodePages.h"
#include "tools/PdxDumpWriter.h"

namespace {

constexpr const char* Usage =
    "usage: PdxDump [--json] [--codepage N] [--no-blobs] TABLE.DB\n"
    "Prints a Paradox table's fields and records as their authors stored them.\n"
    "  (default)      CSV (RFC 4180): a line of field names, then one line a record\n"
    "  --json         JSON lines: the header figures and the fields, then one array a record\n"
    "  --codepage N   texts are in code page N (437, 850, 1252, 936, ...), whatever the header says\n"
    "  --no-blobs     the blob file (.MB) is not read: memos and blobs as the record keeps them\n"
    "                 (memos: the text kept in the record; other blobs: the field's bytes in hex)\n"
    "  --help         this text\n"
    "Texts (Alpha, memos, field names) are decoded from the code page the table's header names,\n"
    "into UTF-8; a header that names none: the ANSI code page. A byte the code page does not\n"
    "map is written as \\xNN (NN its value in hexadecimal).\n"
    "Values are typed: integers; numbers; BCD as an exact decimal with the field's decimals;\n"
    "ISO dates, times and date-times (dates outside the years 1-9999 as day:N, the stored day\n"
    "count where 0001-01-01 is day 1; such date-times as ms:N, the stored milliseconds, and\n"
    "times outside the day as ms:N); true/false; memos as text from the blob file beside the\n"
    "table (TABLE.MB, any letter case); formatted memos, binary, graphic and OLE blobs as\n"
    "their stored bytes in hexadecimal, in CSV and JSON alike (a formatted memo's formatting\n"
    "is kept in its bytes, so it is given whole); Bytes fields in hexadecimal. A blank field\n"
    "is null, or an empty cell.\n"
    "A value that cannot be read (blob file missing or damaged, a BCD that is not decimal) is\n"
    "told on stderr with its record and field and written as null; the dump goes on.\n"
    "Exit code 0; 1 when values could not be read; 2 for a usage error or a file that is not\n"
    "a readable table.\n";

// The text of an exception on one line, whatever the system's message holds.
std::string OneLine(std::string AText) {
  std::replace_if(AText.begin(), AText.end(), [](char C) { return C == '\r' || C == '\n'; }, ' ');
  return AText;
}

bool HasBlobFields(const TPdxFile& ATable) {
  for (int32_t I = 0; I < ATable.FieldCount(); ++I) {
    const uint8_t Type = ATable.FieldInfos(I)->TypeVal();
    if (Type >= ftMemoBlob && Type <= ftGraphic) return true;
  }
  return false;
}

// A code page number 1-65535 that the system converts from, or -1.
int32_t CodePageArgument(const Text& AValue) {
  int32_t Number = 0;
  if (AValue.empty() || AValue.size() > 5) return -1;
  for (const char16_t C : AValue) {
    if (C < u'0' || C > u'9') return -1;
    Number = Number * 10 + (C - u'0');
  }
  if (Number < 1 || Number > 65535 || !platform::TCodePage::Open(static_cast<uint16_t>(Number))) return -1;
  return Number;
}

}  // namespace

int RunPdxDump(const std::vector<Text>& AArguments, std::ostream& AOut, std::ostream& AErr) {
  TPdxDumpOptions Options;
  const Text* Table = nullptr;
  std::string Problem;
  for (size_t I = 0; I < AArguments.size() && Problem.empty(); ++I) {
    const Text& Argument = AArguments[I];
    if (Argument == u"--help") {
      AOut << Usage;
      return 0;
    }
    if (Argument == u"--json") Options.Json = true;
    else if (Argument == u"--no-blobs") Options.Blobs = false;
    else if (Argument == u"--codepage") {
      if (I + 1 == AArguments.size()) Problem = "--codepage needs a code page number";
      else if ((Options.CodePage = CodePageArgument(AArguments[++I])) < 0)
        Problem = "the system has no conversion for code page " + TextToUtf8(AArguments[I]);
    } else if (Argument.starts_with(u"-") && Argument.size() > 1) (Problem = "unknown option ") += TextToUtf8(Argument);
    else if (Table != nullptr) Problem = "more than one table given";
    else Table = &Argument;
  }
  if (Problem.empty() && Table == nullptr) Problem = "no table given";
  if (!Problem.empty()) {
    AErr << "PdxDump: " << Problem << " (usage: PdxDump [--json] [--codepage N] [--no-blobs] TABLE.DB; PdxDump --help)\n";
    return 2;
  }
  std::unique_ptr<TPdxFile> File;
  try {
    File = std::make_unique<TPdxFile>(*Table);
  } catch (const Exception& Error) {
    AErr << OneLine("PdxDump: cannot read " + TextToUtf8(*Table) + " as a table: " + Error.what()) << "\n";
    return 2;
  }
  std::unique_ptr<TPdxBlobFile> Blobs;
  std::string BlobProblem;
  if (Options.Blobs && HasBlobFields(*File)) {
    const Text BlobName = TPdxBlobFile::NameBeside(*Table);
    try {
      Blobs = std::make_unique<TPdxBlobFile>(BlobName);
    } catch (const Exception& Error) {
      BlobProblem = OneLine("no blob file " + TextToUtf8(BlobName) + " to read the value from: " + TextToUtf8(Error.Message()));
    }
  }
  TPdxDumpWriter Writer(*File, Blobs.get(), BlobProblem, Options, AErr);
  Writer.Write(AOut);
  return Writer.Problems() > 0 ? 1 : 0;
}
