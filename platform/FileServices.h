#pragma once
// The file operations the units read and write through. They sit behind an
// interface with a default instance and a scoped override, so that a test
// can put a wrapper in place that makes one chosen operation fail; the free
// functions in Files.h, IniFile.h and Folders.h forward to the services
// in force.
#include <memory>

#include "core/MemoryStream.h"
#include "core/Stream.h"
#include "core/Text.h"
#include "platform/IniFile.h"

namespace platform {

class TFileServices {
 public:
  virtual ~TFileServices() = default;

  // True when APath names an existing file (a folder does not count).
  virtual bool FileExists(const Text& APath) = 0;
  // Opens an existing regular file for reading; others may read it
  // meanwhile but not write it, and a file another program is writing
  // cannot be opened. Anything else (a FIFO, a device) raises EFOpenError at
  // once: nothing waits for a writer that may never come. The
  // stream's reads return fewer bytes than asked only at the end of the
  // file; a read the system fails raises EReadError, so that a failure is
  // never taken for a shorter file.
  virtual std::unique_ptr<TStream> OpenFileForReading(const Text& APath) = 0;
  // Replaces AStream's content with the whole file; raises EFOpenError, or
  // EReadError when fewer bytes arrive than the file holds. Made of
  // OpenFileForReading and the stream's reads, so a fault in either shows.
  virtual void LoadFromFile(TMemoryStream& AStream, const Text& APath);
  // Writes one value of a profile (INI) file, every other line kept, the
  // file replaced whole; false when the file cannot be written, and then
  // the file is as it was. AWrite keeps what it found, or says why it failed.
  virtual bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                             TProfileWrite& AWrite) = 0;
  // Puts the file back as that write found it; false with the reason.
  virtual bool PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason) = 0;
  // Deletes a file (a link itself, not what it names); false on failure.
  virtual bool RemoveFile(const Text& APath) = 0;
  // See Files.h.
  virtual bool CreateNewFile(const Text& APath) = 0;
  virtual bool MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) = 0;
  // Removes an empty folder; false on failure.
  virtual bool RemoveDir(const Text& APath) = 0;
  // Removes a link to a folder, never the folder it names; false when APath
  // is no link or it cannot be removed.
  virtual bool RemoveLink(const Text& APath) = 0;
};

// Forwards every call to another instance. A test derives from it and
// overrides the one call it wants to fail.
class TFileServicesWrapper : public TFileServices {
 public:
  explicit TFileServicesWrapper(TFileServices& ATarget) : FTarget(ATarget) {}

  bool FileExists(const Text& APath) override { return FTarget.FileExists(APath); }
  std::unique_ptr<TStream> OpenFileForReading(const Text& APath) override {
    return FTarget.OpenFileForReading(APath);
  }
  // LoadFromFile is not forwarded: it stays made of this wrapper's own
  // OpenFileForReading, so an override of that one reaches it too.
  bool WriteIniValue(const Text& AFileName, const Text& ASection, const Text& AKey, const Text& AValue,
                     TProfileWrite& AWrite) override {
    return FTarget.WriteIniValue(AFileName, ASection, AKey, AValue, AWrite);
  }
  bool PutIniFileBack(const Text& AFileName, const TProfileWrite& AWrite, Text& AReason) override {
    return FTarget.PutIniFileBack(AFileName, AWrite, AReason);
  }
  bool RemoveFile(const Text& APath) override { return FTarget.RemoveFile(APath); }
  bool CreateNewFile(const Text& APath) override { return FTarget.CreateNewFile(APath); }
  bool MoveNewFileIntoPlace(const Text& AFrom, const Text& ATo) override {
    return FTarget.MoveNewFileIntoPlace(AFrom, ATo);
  }
  bool RemoveDir(const Text& APath) override { return FTarget.RemoveDir(APath); }
  bool RemoveLink(const Text& APath) override { return FTarget.RemoveLink(APath); }

 private:
  TFileServices& FTarget;
};

// The file services in force: the system's own unless a
// TScopedFileServices is alive.
TFileServices& FileServices();

// The system's own file services for this platform.
TFileServices& SystemFileServices();

class TScopedFileServices {
 public:
  explicit TScopedFileServices(TFileServices& AServices);
  ~TScopedFileServices();
  TScopedFileServices(const TScopedFileServices&) = delete;
  TScopedFileServices& operator=(const TScopedFileServices&) = delete;

 private:
  TFileServices* FPrevious;
};

}  // namespace platform
