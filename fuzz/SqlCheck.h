#pragma once
// Arbitrary bytes as a Paradox table (and, after BlobFileMarker, its blob
// file) written by PdxDump's two SQLite outputs: as SQL for SQLite, loaded by
// the SQLite library into an in-memory database, and by the SQLite writer
// into an in-memory database of its own. Both databases must hold the same
// tables, column names and declared types, the same rows in order, each
// value of the same storage class and the same bytes, BCD values as texts;
// both runs must tell the same value problems. Or both outputs refuse the
// table, for the same reason. An input of odd length is read as with
// --no-blobs.
#include <cstddef>
#include <cstdint>
#include <string>

struct sqlite3;

enum class TSqlCheckOutcome {
  NotATable,     // no readable table: neither output runs
  Refused,       // refused before either output runs (no fields, encrypted)
  OverBudget,    // more work than one input may take: not written
  Written,       // both outputs wrote it, and the databases were compared
  RefusedAlike,  // both outputs refused it, for the same reason
};

struct TSqlCheckResult {
  TSqlCheckOutcome Outcome = TSqlCheckOutcome::NotATable;
  // The rows compared, when written.
  int64_t Rows = 0;
  // Where the two outputs differ; empty when they agree.
  std::string Difference;
};

TSqlCheckResult CheckSqlOutputs(const uint8_t* AData, size_t ASize);

// The first difference between what the two databases hold: their schemas
// (sqlite_master), then each table's columns (names and declared types) and
// rows in order, value by value (storage class, and the integer, the
// double's bits, or the text's or blob's bytes). Empty when there is none.
std::string DatabaseDifference(sqlite3* AExpected, sqlite3* AActual);
