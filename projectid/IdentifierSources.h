#pragma once
// The files a project folder identifies itself by, in the order they are
// asked: DBID.BIN, then the Paradox table DBID.DB of older projects. The
// project-folder rules, the identifier table and the launch reports all
// read this list; a new source is one entry and its reader.
#include <cstdint>
#include <span>

#include "core/Text.h"

// Reads the version from an identifier file that exists. False when the
// file gives none; raises when it cannot be read.
using TVersionReader = bool (*)(const Text& AFile, int32_t& AVersion);

struct TIdentifierSource {
  // As projects spell it; found in any letter case.
  const char16_t* FileName;
  // The source's short name in reports ("bin": binFile, binExists).
  const char16_t* ReportName;
  TVersionReader ReadVersion;
};

extern const std::span<const TIdentifierSource> IdentifierSources;

// True when AName is an identifier file's name, ASCII letter case ignored.
bool IsIdentifierFileName(const Text& AName);
