#pragma once
// PdxDump: a Paradox table's fields and records as their authors stored
// them, as CSV, JSON lines or SQL, or into a SQLite database. The program's whole work, apart from its entry, so that tests
// run it in-process on both targets.
#include <ostream>
#include <string>
#include <vector>

#include "core/Text.h"

class TPdxFile;

// Runs PdxDump with its parameters; the exit code: 0; 1 when values could
// not be read or a table was not written (each told on AErr); 2 after a
// one-line message on AErr for a usage error, a file that is not a readable
// table, a table no output can hold (no fields, encrypted) or a database that
// cannot be opened. AShowProgress: a progress line on AErr, for a terminal,
// while tables go into a database.
int RunPdxDump(const std::vector<Text>& AArguments, std::ostream& AOut, std::ostream& AErr, bool AShowProgress = false);

// Why no output can take the table (encrypted, or without fields), or
// nothing: such a table is refused before any output is written.
std::string TableRefusal(const TPdxFile& ATable);
