#include "projectid/ProjectIdentifier.h"

#include "platform/Files.h"
#include "platform/PathText.h"
#include "projectid/ParadoxIdentifier.h"

TIdTable::TIdTable(const Text& AProjectFolder)
    : FFilename(platform::IncludeTrailingPathDelimiter(AProjectFolder) + u"DBID.BIN"),
      FFileData(std::make_unique<TMemoryStream>()),
      FStreamer(std::make_unique<TBinaryStreamer>()) {}

bool TIdTable::LoadVersion(TMemoryStream& AStream) {
  FStreamer->StartStreaming(&AStream);
  FVersion = FStreamer->StreamInteger();
  return !FStreamer->HasError();
}

// The version is the file's first Integer; whatever follows is never read,
// so a file of gigabytes costs what a file of four bytes does.
void TIdTable::LoadHead(const Text& AFileName) {
  const std::unique_ptr<TStream> File = platform::OpenFileForReading(AFileName);
  uint8_t Head[sizeof(int32_t)];
  int32_t Got = 0;
  // A file stream may deliver fewer bytes than asked before its end.
  while (Got < static_cast<int32_t>(sizeof(Head))) {
    const int32_t Step = File->Read(Head + Got, static_cast<int32_t>(sizeof(Head)) - Got);
    if (Step <= 0) break;
    Got += Step;
  }
  FFileData->Clear();
  FFileData->Write(Head, Got);
  FFileData->SetPosition(0);
}

bool TIdTable::Exists() {
  const Text FileName = platform::MatchFileNameCase(FFilename);
  // An earlier answer holds while the file is still there.
  if (FExists && platform::FileExists(FileName)) return true;
  try {
    FExists = platform::FileExists(FileName);
    FBinFile = FileName;
    FBinFound = FExists;
    if (FExists) {
      LoadHead(FileName);
      FExists = LoadVersion(*FFileData);
    }
    if (!FExists) TryParadoxFallback();
  } catch (...) {
    FExists = false;
  }
  return FExists;
}

// Projects older than DBID.BIN identify themselves with DBID.DB in the same
// folder. Errors reach the handler in Exists.
void TIdTable::TryParadoxFallback() {
  const Text TableName = platform::MatchFileNameCase(platform::ChangeFileExt(FFilename, u".db"));
  FExists = platform::FileExists(TableName);
  FDbFile = TableName;
  FDbFound = FExists;
  if (!FExists) return;
  TDBID_NoBDE Table(TableName);
  FExists = Table.Open();
  if (FExists) {
    FIsParadox = true;
    FVersion = Table.GetDBVersion();
  }
}
