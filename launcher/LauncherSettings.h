#pragma once
// The launcher's settings file: beside the launcher, its own name with the
// extension ".ini", lines of the form version=executable path.
#include "core/StringList.h"
#include "core/Text.h"

// The settings file that belongs to the launcher at AExecutablePath.
Text SettingsFilePath(const Text& AExecutablePath);

// Loads the file's lines (byte-order mark detected, else the ANSI code
// page). Raises the platform's errors when the file cannot be opened or read.
TStringList LoadSettingsLines(const Text& APath);

// The executable path for the version; empty when no line names it or its
// value is empty.
Text LookupVersion(const TStringList& ALines, int32_t AVersion);
