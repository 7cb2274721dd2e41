/*
 * Checks that a launch holds the lock while it shows its message and that a second launch waits
 * until the lock is free. Both tests run on faked services and ask about the lock from another
 * thread.
 */
#include "launcher/OneLaunchAtATime.h"

#include <gtest/gtest.h>

#include <future>

#include "launcher/LaunchSequence.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestFiles.h"

namespace {

// Asked from another thread: on Windows the holder's own thread may take
// its mutex again.
bool InProgressElsewhere() {
  // The async policy forces a new thread; the default one may run the question on this thread,
  // inside get().
  return std::async(std::launch::async, [] { return Start_Kalventra::AnotherLaunchInProgress(); }).get();
}

}  // namespace

TEST(OneLaunchAtATime, TheLaunchHoldsTheLockWhileItAsksAndLetsGoWhenItEnds) {
  testing_support::TFakeServices Fake;
  const platform::TScopedServices Scope(Fake);
  bool HeldWhileAsking = false;
  // The empty project folder leads to the TooOld message, and the hook asks while the launch is
  // still inside it.
  Fake.WhileDialogShows = [&] { HeldWhileAsking = InProgressElsewhere(); };
  testing_support::TTempFolder NoProject;
  ASSERT_FALSE(InProgressElsewhere());
  EXPECT_EQ(Start_Kalventra::RunLaunchSequence({testing_support::ToText(NoProject.Path())}).Stop,
            Start_Kalventra::TLaunchStop::TooOld);
  ASSERT_EQ(Fake.Dialogs.size(), 1u);
  EXPECT_TRUE(HeldWhileAsking);
  EXPECT_FALSE(InProgressElsewhere());
  EXPECT_FALSE(Start_Kalventra::AnotherLaunchInProgress());
}

TEST(OneLaunchAtATime, ALaunchWaitsForTheOneInProgress) {
  testing_support::TFakeServices Fake;
  const platform::TScopedServices Scope(Fake);
  auto First = std::make_unique<Start_Kalventra::TOneLaunchAtATime>();
  ASSERT_TRUE(InProgressElsewhere());
  // The second launch's own thread: it may look only once the first is done.
  auto Second = std::async(std::launch::async, [] { return Start_Kalventra::RunLaunchSequence({}); });
  EXPECT_EQ(Second.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  // This must come before Second.get(), which would otherwise wait forever for the lock held here.
  First.reset();
  EXPECT_EQ(Second.get().Stop, Start_Kalventra::TLaunchStop::NoParameter);
  // First took only the lock, so the one call comes from the second launch.
  EXPECT_EQ(Fake.BusyCursorCalls, 1);
}
