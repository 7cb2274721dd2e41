/*
 * Decides whether a project folder holds a DBID.BIN that yields a version, and keeps that version.
 * A positive answer is reused while the file exists; otherwise the file is loaded into memory and
 * decoded again.
 */
#include "projectid/DBBIN_ID.h"

#include "platform/Paths.h"
#include "platform/Platform.h"

TIdTable::TIdTable(const Text& AProjectFolder)
    : FFilename(platform::IncludeTrailingPathDelimiter(AProjectFolder) + u"DBID.BIN"),
      FFileData(std::make_unique<TMemoryStream>()),
      FStreamer(std::make_unique<TBinaryStreamer>()) {}

bool TIdTable::LoadVersion(TMemoryStream& AStream) {
  FStreamer->StartStreaming(&AStream);
  FVersion = FStreamer->StreamInteger();
  return !FStreamer->HasError();
}

bool TIdTable::Exists() {
  // An earlier answer holds while the file is still there.
  if (FExists && platform::FileExists(platform::MatchFileNameCase(FFilename))) return true;
  try {
    const Text FileName = platform::MatchFileNameCase(FFilename);
    FExists = platform::FileExists(FileName);
    if (FExists) {
      platform::LoadFromFile(*FFileData, FileName);
      FFileData->SetPosition(0);
      // Being there is not enough: a file too short for an integer counts as absent.
      FExists = LoadVersion(*FFileData);
    }
    if (!FExists) TryParadoxFallback();
  } catch (...) {
    // A file that cannot be read gives false; no exception leaves this method.
    FExists = false;
  }
  return FExists;
}

// Projects older than DBID.BIN identify themselves with DBID.DB.
void TIdTable::TryParadoxFallback() {}
