#pragma once
// Folders and the attributes of their entries, in Windows terms: the Linux
// build maps hidden to a leading ".", system to anything that is neither a
// regular file nor a folder, and read-only to a missing owner write bit.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Text.h"

namespace platform {

constexpr uint32_t faReadOnly = 0x01;
constexpr uint32_t faHidden = 0x02;
constexpr uint32_t faSysFile = 0x04;
constexpr uint32_t faVolumeID = 0x08;
constexpr uint32_t faDirectory = 0x10;
constexpr uint32_t faArchive = 0x20;

struct TFolderEntry {
  Text Name;
  uint32_t Attributes = 0;
  uint64_t Size = 0;
};

// All entries of a folder that a search pattern selects, in the order the
// system delivers them. Entries carrying hidden, system, volume-label or
// folder attributes outside AMask are left out. False when the search
// cannot start (no such folder, no right to read it, nothing in it).
// The Linux build takes the pattern's folder part and lists every entry.
bool FindEntries(const Text& APattern, uint32_t AMask, std::vector<TFolderEntry>& AEntries);

// A file's attributes; a link is followed to what it names. False when
// they cannot be read.
bool ReadAttributes(const Text& APath, uint32_t& AAttributes);
bool WriteAttributes(const Text& APath, uint32_t AAttributes);
// The removals go to the file services in force (FileServices.h).
bool RemoveFile(const Text& APath);
bool RemoveDir(const Text& APath);

// True when APath itself (not what it names) is a link: a symbolic link on
// Linux, a junction or symbolic link on Windows.
bool IsLink(const Text& APath);
// Removes a link to a folder, never the folder it names.
bool RemoveLink(const Text& APath);

// Creates the folder and any missing folder above it, each only this user
// can use; true when the folder exists afterwards.
bool ForceFolder(const Text& APath);

// Creates a new folder only this user can use, under the system's temporary
// folder; returns its path with a trailing delimiter, or empty text.
Text CreatePrivateTempFolder();

}  // namespace platform
