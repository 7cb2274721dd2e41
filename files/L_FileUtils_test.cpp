/*
 * Tests the folder lookup at its length limit with a fake system answer, then against the real
 * system.
 */
#include "files/L_FileUtils.h"

#include <gtest/gtest.h>

#include "tests/support/FakeServices.h"

TEST(GetWindowsDir, ReturnsPathsUpTo254Characters) {
  testing_support::TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  struct Case {
    size_t Length;
    bool Whole;
  };
  for (const Case& C : {Case{10, true}, Case{254, true}, Case{255, false}, Case{400, false}}) {
    // Length 254 is the three-character prefix and 251 letters, which with the terminator exactly
    // fills the 255-character buffer.
    Fake.WindowsFolder = u"C:\\" + Text(C.Length - 3, u'w');
    EXPECT_EQ(GetWindowsDir(), C.Whole ? Fake.WindowsFolder : Text()) << C.Length;
  }
  Fake.WindowsFolder.clear();  // the fake reports failure as 0
  EXPECT_EQ(GetWindowsDir(), u"");
}

TEST(GetWindowsDir, TheRealFolderHasNoTrailingDelimiter) {
  const Text Folder = GetWindowsDir();
  ASSERT_FALSE(Folder.empty());
  EXPECT_NE(Folder.back(), u'\\');
  EXPECT_NE(Folder.back(), u'/');
}
