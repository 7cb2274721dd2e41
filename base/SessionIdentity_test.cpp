/*
 * Runs the name queries and the start and finish cycle against fake services, installed for the
 * life of a scope object, then asks the real system once.
 */
#include "base/SessionIdentity.h"

#include <gtest/gtest.h>

#include "platform/PathText.h"
#include "tests/support/FakeServices.h"

TEST(SessionIdentity, NamesOfUpTo45CharactersFit) {
  testing_support::TFakeServices Fake;
  platform::TScopedServices Scope(Fake);
  struct Case {
    size_t Length;
    bool Fits;
  };
  // The buffer holds 46 characters with the terminator, so 45 is the last length that fits and 46
  // the first that gives "Unknown".
  for (const Case& C : {Case{1, true}, Case{45, true}, Case{46, false}, Case{200, false}}) {
    Fake.UserName = Text(C.Length, u'u');
    Fake.ComputerName = Text(C.Length, u'c');
    EXPECT_EQ(S_BASE::QueryUserName(), C.Fits ? Fake.UserName : u"Unknown") << C.Length;
    EXPECT_EQ(S_BASE::QueryComputerName(), C.Fits ? Fake.ComputerName : u"Unknown") << C.Length;
  }
}

TEST(SessionIdentity, StartSetsTheValuesAndFinishReleasesTheTexts) {
  testing_support::TFakeServices Fake;
  Fake.UserName = u"alice";
  Fake.ComputerName = u"HARBOUR-PC";
  platform::TScopedServices Scope(Fake);
  S_BASE::Start();
  // The test program's own name: base_test, or base_test.exe without its extension.
  EXPECT_EQ(S_BASE::BaseText1, u"base_test");
  EXPECT_EQ(S_BASE::BaseText3, S_BASE::BaseText1);
  EXPECT_EQ(S_BASE::BaseText4, u"");
  EXPECT_EQ(S_BASE::BaseText6, u"");
  EXPECT_EQ(S_BASE::BaseNumber, 65535);
  EXPECT_EQ(S_BASE::BaseAppObject, &Fake);
  EXPECT_EQ(S_BASE::BaseUserName, u"alice");
  EXPECT_EQ(S_BASE::BaseComputerName, u"HARBOUR-PC");
  S_BASE::Finish();
  EXPECT_EQ(S_BASE::BaseText1, u"");
  EXPECT_EQ(S_BASE::BaseUserName, u"");
  // Finish empties texts only, so the number set by Start survives it.
  EXPECT_EQ(S_BASE::BaseNumber, 65535);
}

// No scope object here, so the query reaches the platform's own services.
TEST(SessionIdentity, TheRealSystemGivesTheUsersName) { EXPECT_NE(S_BASE::QueryUserName(), u"Unknown"); }
