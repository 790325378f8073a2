// DOS drives and paths on the host.
#include "host/host_paths.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pwk {
namespace {

namespace fs = std::filesystem;

// The settings a test gives the drive map, and the working directory it changes, put back.
class HostPaths : public ::testing::Test {
 protected:
  // The working directory belongs to the whole process, so it is saved before a test changes it.
  // The process id and the test name keep the directories of tests running side by side apart. The
  // temporary directory is made canonical because it may be reached through a link, while the
  // current path comes back resolved.
  void SetUp() override {
    old_cwd_ = fs::current_path();
    base_ = fs::canonical(fs::temp_directory_path()) /
            ("pwk-paths-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(base_);
  }
  void TearDown() override {
    // Must come before the removal, since a test may have left the working directory inside the
    // tree that is deleted next.
    fs::current_path(old_cwd_);
    fs::remove_all(base_);
  }
  // A directory under the test's base, made.
  std::string Dir(const std::string& relative) {
    // Directories that already exist are accepted, so table cases can name the same one again.
    fs::create_directories(base_ / relative);
    return (base_ / relative).string();
  }
  void Set(const char* name, const std::string& value) { settings_[name] = value; }
  // Not the same as setting an empty string: the lookup then returns no value at all.
  void Unset(const char* name) { settings_.erase(name); }
  // The drive map of the settings as they are now.
  host::DriveMap Map() const {
    // The map asks this lookup for its settings, so the tests need not touch the real environment.
    // A new map is built on each call and so sees the latest Set and Unset.
    return host::DriveMap::From([this](std::string_view name) -> std::optional<std::string> {
      auto found = settings_.find(std::string(name));
      if (found == settings_.end()) return std::nullopt;
      return found->second;
    });
  }

  fs::path base_;

 private:
  std::map<std::string, std::string> settings_;
  fs::path old_cwd_;
};

TEST_F(HostPaths, DriveRootsComeFromTheSettings) {
  Set("PWK_DRIVE_C", "/srv/c");
  Set("PWK_DRIVE_D", "/srv/d");
  EXPECT_EQ(Map().Root('C'), "/srv/c");
  EXPECT_EQ(Map().Root('d'), "/srv/d");
  EXPECT_EQ(Map().Root('E'), "");  // no such drive
}

// Looks up the effective user, and gives an empty string when there is no entry or no home in it.
std::string PasswordHome() {
  const passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST_F(HostPaths, UnsetDrivesLieUnderTheXdgDataDirectory) {
  struct Case {
    // No value means that the variable is unset, which the table keeps apart from the empty string
    // in its third case.
    std::optional<std::string> xdg, home;
    std::string c, d;
  } cases[] = {
      {"/x/data", "/home/u", "/x/data/platterwick/drive_c", "/x/data/platterwick/drive_d"},
      {std::nullopt, "/home/u", "/home/u/.local/share/platterwick/drive_c",
       "/home/u/.local/share/platterwick/drive_d"},
      {"", "/home/u", "/home/u/.local/share/platterwick/drive_c",
       "/home/u/.local/share/platterwick/drive_d"},
      // A relative one is ignored, never taken below the current directory.
      {"data", "/home/u", "/home/u/.local/share/platterwick/drive_c",
       "/home/u/.local/share/platterwick/drive_d"},
      // Without HOME (or with a relative one) the password database names the home.
      {std::nullopt, std::nullopt, PasswordHome() + "/.local/share/platterwick/drive_c",
       PasswordHome() + "/.local/share/platterwick/drive_d"},
      {"data", "home", PasswordHome() + "/.local/share/platterwick/drive_c",
       PasswordHome() + "/.local/share/platterwick/drive_d"},
  };
  for (const Case& c : cases) {
    // Drive C is left unset and drive D set to nothing, so each case tries both ways of having no
    // root.
    Unset("PWK_DRIVE_C");
    Set("PWK_DRIVE_D", "");  // empty counts as unset
    // Both variables are set or removed in each case, so that nothing is carried over from the one
    // before.
    if (c.xdg)
      Set("XDG_DATA_HOME", *c.xdg);
    else
      Unset("XDG_DATA_HOME");
    if (c.home)
      Set("HOME", *c.home);
    else
      Unset("HOME");
    EXPECT_EQ(Map().Root('C'), c.c);
    EXPECT_EQ(Map().Root('D'), c.d);
  }
}

TEST_F(HostPaths, DosPathsMapByTheirDrive) {
  const std::string c = Dir("c"), d = Dir("d");
  Set("PWK_DRIVE_C", c);
  Set("PWK_DRIVE_D", d);
  // Lies inside C, which makes C the current drive for the path that starts with a backslash and
  // names no drive.
  fs::current_path(Dir("c/PWK"));
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"C:\\PWK\\CDDATA.DAT", c + "/PWK/CDDATA.DAT"},
      {"D:\\PWK\\CONFIG.DAT", d + "/PWK/CONFIG.DAT"},
      {"d:\\PWK", d + "/PWK"},
      {"C:\\", c + "/"},
      {"C:README.EXE", c + "/README.EXE"},
      {"\\PWK\\WISHFILE.DAT", c + "/PWK/WISHFILE.DAT"},
      {"PWK.EXE", "PWK.EXE"},
      {"SUB\\X.DAT", "SUB/X.DAT"},
      {"E:\\PWK\\X.DAT", ""},
  };
  // C:README.EXE maps to the root of C although the working directory is c/PWK. Paths with neither
  // drive nor leading backslash stay relative, and a drive without a root gives an empty string.
  for (const Case& k : cases) EXPECT_EQ(Map().HostPath(k.dos), k.host) << k.dos;
}

TEST_F(HostPaths, CurrentDriveHoldsTheWorkingDirectory) {
  // When one root lies inside the other, the deeper one that holds the working directory wins:
  // c/sub/d/PWK is on D, c/sub/other on C. Whole path components must match, so ddx is not inside
  // dd. Outside both roots the answer is C.
  struct Case {
    const char* what;
    std::string c, d, cwd;
    char drive;
  } cases[] = {
      {"in C's data directory", "c", "d", "c/PWK", 'C'},
      {"in D's data directory", "c", "d", "d/PWK", 'D'},
      {"at D's root", "c", "d", "d", 'D'},
      {"deep inside D", "c", "d", "d/x/y/z", 'D'},
      {"outside both roots", "c", "d", "elsewhere", 'C'},
      {"D nested in C, inside D", "c", "c/sub/d", "c/sub/d/PWK", 'D'},
      {"D nested in C, beside D", "c", "c/sub/d", "c/sub/other", 'C'},
      {"C nested in D, inside C", "d/c", "d", "d/c/PWK", 'C'},
      {"a sibling that shares a prefix", "c", "dd", "ddx/PWK", 'C'},
  };
  for (const Case& k : cases) {
    Set("PWK_DRIVE_C", Dir(k.c));
    Set("PWK_DRIVE_D", Dir(k.d));
    // The directory must exist before it can be entered, which Dir sees to.
    fs::current_path(Dir(k.cwd));
    EXPECT_EQ(Map().CurrentDrive(), k.drive) << k.what;
  }
}

TEST_F(HostPaths, ARootReachedThroughALinkHoldsItsDirectories) {
  Dir("real/d/PWK");
  // The root of D is given as link while the working directory is real/d/PWK, so comparing the two
  // as plain text would find no match and fall back to C.
  fs::create_directory_symlink(base_ / "real/d", base_ / "link");
  Set("PWK_DRIVE_C", Dir("c"));
  Set("PWK_DRIVE_D", (base_ / "link").string());
  fs::current_path(base_ / "real/d/PWK");
  EXPECT_EQ(Map().CurrentDrive(), 'D');
}

TEST_F(HostPaths, DataFilesLieInPwkOfTheCurrentDrive) {
  const std::string c = Dir("c"), d = Dir("d");
  Set("PWK_DRIVE_C", c);
  Set("PWK_DRIVE_D", d);
  fs::current_path(Dir("d/PWK"));
  EXPECT_EQ(Map().DataFile("CONFIG.DAT"), d + "/PWK/CONFIG.DAT");
  // Outside both roots the current drive is C, so the same name now leads to the other root.
  fs::current_path(Dir("elsewhere"));
  EXPECT_EQ(Map().DataFile("CONFIG.DAT"), c + "/PWK/CONFIG.DAT");
}

}  // namespace
}  // namespace pwk
