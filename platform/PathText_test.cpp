#include "platform/PathText.h"

#include <gtest/gtest.h>

#include "tests/support/PathForms.h"

namespace {
// Writes a path with '/' and lets the platform's delimiter stand in for it.
Text P(Text APath) { return testing_support::PlatformPath(std::move(APath), u'/'); }
}  // namespace

TEST(Paths, FolderAndNameParts) {
  EXPECT_EQ(platform::ExtractFilePath(P(u"/p/DBID.BIN")), P(u"/p/"));
  EXPECT_EQ(platform::ExtractFileName(P(u"/p/DBID.BIN")), u"DBID.BIN");
  // With no delimiter the name starts at 0, which leaves the folder part empty.
  EXPECT_EQ(platform::ExtractFilePath(u"DBID.BIN"), u"");
  EXPECT_EQ(platform::ExtractFileName(P(u"/p/")), u"");
}

TEST(Paths, TrailingDelimiter) {
  EXPECT_EQ(platform::IncludeTrailingPathDelimiter(P(u"/p")), P(u"/p/"));
  EXPECT_EQ(platform::IncludeTrailingPathDelimiter(P(u"/p/")), P(u"/p/"));
  // Empty text gains a delimiter as well, and so turns into the root.
  EXPECT_EQ(platform::IncludeTrailingPathDelimiter(u""), P(u"/"));
  // Just one of the two delimiters goes.
  EXPECT_EQ(platform::ExcludeTrailingPathDelimiter(P(u"/p//")), P(u"/p/"));
  EXPECT_EQ(platform::ExcludeTrailingPathDelimiter(P(u"/p")), P(u"/p"));
}

TEST(Paths, AFolderKeepsItsDelimiterOnlyAtARoot) {
  EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(P(u"/p/")), P(u"/p"));
  EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(P(u"/p")), P(u"/p"));
  EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(P(u"/")), P(u"/"));
  if (platform::PathDelim == u'\\') {
    EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(u"D:\\"), u"D:\\");
    EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(u"D:/"), u"D:/");
    EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(u"\\\\?\\D:\\"), u"\\\\?\\D:\\");
    EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(u"D:\\P\\"), u"D:\\P");
    // A share needs no delimiter to be one.
    EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(u"\\\\server\\share\\"), u"\\\\server\\share");
  } else {
    // A colon is only a character here.
    EXPECT_EQ(platform::ExcludeTrailingPathDelimiterBelowRoot(u"/mnt/d:/"), u"/mnt/d:");
  }
}

TEST(Paths, ChangeFileExtTakesTheLastDotOfTheName) {
  EXPECT_EQ(platform::ChangeFileExt(P(u"/s/Start.exe"), u".ini"), P(u"/s/Start.ini"));
  EXPECT_EQ(platform::ChangeFileExt(P(u"/s/Start"), u".ini"), P(u"/s/Start.ini"));
  // The last dot is at 2 and the name starts at 5, so the extension is appended.
  EXPECT_EQ(platform::ChangeFileExt(P(u"/s.d/Start"), u".ini"), P(u"/s.d/Start.ini"));
  EXPECT_EQ(platform::ChangeFileExt(P(u"/s/a.b.exe"), u".ini"), P(u"/s/a.b.ini"));
  EXPECT_EQ(platform::ChangeFileExt(P(u"/p/DBID.BIN"), u".db"), P(u"/p/DBID.db"));
}
