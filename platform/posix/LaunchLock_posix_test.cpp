/*
 * Checks where the launch lock puts its file, when the probe reports it busy, and what happens
 * when no file can be made. The environment variables are set for a scope only, pointing into a
 * temporary folder, so a user's real lock is not touched.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/LaunchLock.h"
#include "tests/support/ScopedVariable_posix.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using testing_support::TScopedVariable;

namespace {

// The descriptor of ours that has APath open; -1 when none has.
int OpenDescriptorOf(const fs::path& APath) {
  for (const auto& Entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code Error;
    // The error code overload keeps an entry that vanished during the walk from throwing; the
    // descriptor of the walk itself is among them.
    if (fs::read_symlink(Entry.path(), Error) == APath) return std::stoi(Entry.path().filename().string());
  }
  return -1;
}

}  // namespace

TEST(LaunchLockPosix, TheLockFileLivesInTheRuntimeFolderElseInTheConfigurationFolder) {
  testing_support::TTempFolder Root;
  const fs::path Runtime = Root.Path() / "runtime";
  // Neither of the two levels exists yet, so taking the lock has to make both.
  const fs::path Config = Root.Path() / "config" / "fresh";
  fs::create_directories(Runtime);
  const Text Name = u"KalventraLockTest";
  const TScopedVariable ConfigHome("XDG_CONFIG_HOME", Config.string());
  struct TCase {
    std::optional<std::string> RuntimeDir;
    fs::path Folder;
  };
  const TCase Cases[] = {
      {Runtime.string(), Runtime},
      {std::nullopt, Config},
      {std::string(), Config},
      // Relative: not a folder the session manager made.
      {"runtime", Config},
  };
  for (const TCase& Case : Cases) {
    const TScopedVariable RuntimeDir("XDG_RUNTIME_DIR", Case.RuntimeDir);
    const fs::path File = Case.Folder / "KalventraLockTest.lock";
    // The probe creates nothing where no launch has been.
    EXPECT_FALSE(platform::LaunchLockBusy(Name));
    EXPECT_FALSE(fs::exists(File));
    {
      const platform::TLaunchLock Lock(Name);
      EXPECT_TRUE(Lock.Held()) << File;
      EXPECT_TRUE(fs::exists(File)) << File;
      // The probe opens the file anew, and flock locks belong to the open file, so even the
      // holder's own process finds it busy.
      EXPECT_TRUE(platform::LaunchLockBusy(Name)) << File;
    }
    EXPECT_FALSE(platform::LaunchLockBusy(Name));
    // The lock file outlives the lock. Several cases share the configuration folder, and the next
    // one expects no file there.
    fs::remove(File);
  }
  // The configuration folder was made for the lock, for this user only.
  EXPECT_EQ(fs::status(Config).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(LaunchLockPosix, AStartedProgramDoesNotInheritTheLock) {
  testing_support::TTempFolder Root;
  const TScopedVariable RuntimeDir("XDG_RUNTIME_DIR", Root.Path().string());
  const platform::TLaunchLock Lock(u"KalventraLockTest");
  ASSERT_TRUE(Lock.Held());
  const int Descriptor = OpenDescriptorOf(Root.Path() / "KalventraLockTest.lock");
  ASSERT_GE(Descriptor, 0);
  EXPECT_NE(::fcntl(Descriptor, F_GETFD) & FD_CLOEXEC, 0);
}

TEST(LaunchLockPosix, NoPlaceForTheLockMeansNoLock) {
  testing_support::TTempFolder Root;
  // An absolute path is taken as it stands: the missing folder is neither made nor replaced by the
  // configuration folder, so opening the file fails.
  const TScopedVariable RuntimeDir("XDG_RUNTIME_DIR", (Root.Path() / "gone").string());
  const platform::TLaunchLock Lock(u"KalventraLockTest");
  EXPECT_FALSE(Lock.Held());
  EXPECT_FALSE(platform::LaunchLockBusy(u"KalventraLockTest"));
}
