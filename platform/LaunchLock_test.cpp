#include "platform/LaunchLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "tests/support/TestFiles.h"

namespace {

// A name no other test or launcher uses: the temporary folder's own.
class LaunchLock : public ::testing::Test {
 protected:
  testing_support::TTempFolder Unique;
  Text Name = u"KalventraLockTest-" + testing_support::ToText(Unique.Path().filename());

  // The probe from another thread: on Windows the holder's own thread may
  // take its mutex again.
  bool BusyElsewhere() const {
    return std::async(std::launch::async, [&] { return platform::LaunchLockBusy(Name); }).get();
  }
};

}  // namespace

TEST_F(LaunchLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
  auto First = std::make_unique<platform::TLaunchLock>(Name);
  ASSERT_TRUE(First->Held());
  std::mutex Guard;
  std::condition_variable Changed;
  bool SecondHeld = false;
  std::atomic<bool> FirstReleased{false};
  bool HeldBeforeRelease = false;
  std::thread Second([&] {
    const platform::TLaunchLock Lock(Name);
    std::lock_guard<std::mutex> Hold(Guard);
    HeldBeforeRelease = !FirstReleased;
    SecondHeld = Lock.Held();
    Changed.notify_all();
  });
  {
    // Time for a lock that does not exclude to be taken; a sound one is not.
    std::unique_lock<std::mutex> Wait(Guard);
    EXPECT_FALSE(Changed.wait_for(Wait, std::chrono::milliseconds(500), [&] { return SecondHeld; }));
  }
  FirstReleased = true;
  First.reset();
  Second.join();
  EXPECT_TRUE(SecondHeld);
  EXPECT_FALSE(HeldBeforeRelease);
}

TEST_F(LaunchLock, TheProbeSeesAHolderAndTakesNothing) {
  // Never held: nothing to see, and the probe makes nothing.
  EXPECT_FALSE(BusyElsewhere());
  {
    const platform::TLaunchLock Held(Name);
    ASSERT_TRUE(Held.Held());
    EXPECT_TRUE(BusyElsewhere());
    // The probe let go at once: still held, still busy.
    EXPECT_TRUE(BusyElsewhere());
  }
  EXPECT_FALSE(BusyElsewhere());
  // Once free, the probe leaves it free for the next holder.
  auto Next = std::async(std::launch::async, [&] { return platform::TLaunchLock(Name).Held(); });
  EXPECT_TRUE(Next.get());
}
