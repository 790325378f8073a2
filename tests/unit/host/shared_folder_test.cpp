// A data directory shared by users: two members of a group saving after each other, and a
// user who may only read it trying to hold up a save. The users are made for the test
// (useradd) and removed after it; the tests need root, as the suite runs.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/program_stop.hpp"
#include "host/data_lock.hpp"
#include "host/host_files.hpp"
#include "store/entry_store.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Users and a group of their own, removed again at the end.
class Accounts {
 public:
  Accounts() : suffix_(std::to_string(::getpid())) {}
  ~Accounts() {
    for (const std::string& user : users_) Run("userdel " + user);
    for (const std::string& group : groups_) Run("groupdel " + group);
  }
  gid_t Group(const std::string& name) {
    const std::string full = name + suffix_;
    if (!Run("groupadd " + full)) return static_cast<gid_t>(-1);
    groups_.push_back(full);
    return ::getgrnam(full.c_str())->gr_gid;
  }
  // A user with no home, in the groups given (comma separated, may be empty).
  uid_t User(const std::string& name, const std::string& groups) {
    const std::string full = name + suffix_;
    std::string command = "useradd -M -N -s /usr/sbin/nologin ";
    if (!groups.empty()) command += "-G " + groups + suffix_ + " ";
    if (!Run(command + full)) return static_cast<uid_t>(-1);
    users_.push_back(full);
    return ::getpwnam(full.c_str())->pw_uid;
  }

 private:
  std::string suffix_;
  std::vector<std::string> users_, groups_;
};

// Runs the action as the user (with the user's groups) in a process of its own; its exit
// status (a stop of the program: 1).
int AsUser(uid_t uid, const std::function<int()>& action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const passwd* user = ::getpwuid(uid);
    if (user == nullptr || ::initgroups(user->pw_name, user->pw_gid) != 0 ||
        ::setgid(user->pw_gid) != 0 || ::setuid(uid) != 0)
      ::_exit(100);
    try {
      ::_exit(action());
    } catch (const ProgramStop&) {
      ::_exit(1);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owner&) const = default;
};
Owner OwnerOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}
std::ostream& operator<<(std::ostream& out, const Owner& owner) {
  return out << owner.uid << ":" << owner.gid << " " << std::oct << owner.mode << std::dec;
}

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make users";
    // The temporary drive's folders must be reachable by the users made.
    for (std::filesystem::path at = drive.Root(); at != at.root_path(); at = at.parent_path())
      ::chmod(at.c_str(), (OwnerOf(at).mode | 0711));
  }
  std::string Pwk() const { return drive.Root() + "/PWK"; }
  testing::TempDrive drive;
  Accounts accounts;
};

TEST_F(SharedFolder, TwoMembersOfTheGroupSaveAfterEachOtherAndKeepItsModeAndGroup) {
  const gid_t music = accounts.Group("pwkg");
  const uid_t alice = accounts.User("pwka", "pwkg");
  const uid_t bob = accounts.User("pwkb", "pwkg");
  ASSERT_NE(music, static_cast<gid_t>(-1));
  ASSERT_NE(alice, static_cast<uid_t>(-1));
  ASSERT_NE(bob, static_cast<uid_t>(-1));
  for (const char* name : {"CDDATA.DAT", "CTDATA.DAT"}) {
    drive.Write(name, "OLD\r\nONE\r\n");
    ASSERT_EQ(::chown(drive.Data(name).c_str(), alice, music), 0);
    ASSERT_EQ(::chmod(drive.Data(name).c_str(), 0664), 0);
  }
  ASSERT_EQ(::chown(Pwk().c_str(), alice, music), 0);
  ASSERT_EQ(::chmod(Pwk().c_str(), 0775), 0);
  const std::string cd = drive.Data("CDDATA.DAT"), tape = drive.Data("CTDATA.DAT");

  struct Save {
    const char* name;
    std::function<void()> run;
  } saves[] = {
      {"data entry",
       [&] {
         Entry entry{"NEW", "ENTRY"};
         AppendEntries(cd, &entry, 1);
       }},
      {"an edit save", [&] { host::ReplaceFile(cd, "EDITED\r\nONE\r\n"); }},
      {"an import",
       [&] {
         host::ReplaceFiles({{cd, "IMPORTED\r\nCD\r\n"}, {tape, "IMPORTED\r\nTAPE\r\n"}});
       }},
  };
  for (const Save& save : saves) {
    for (uid_t user : {bob, alice}) {
      SCOPED_TRACE(std::string(save.name) + " by " + ::getpwuid(user)->pw_name);
      EXPECT_EQ(AsUser(user,
                       [&] {
                         save.run();
                         return 0;
                       }),
                0);
      for (const std::string& path : {cd, tape}) {
        const Owner owner = OwnerOf(path);
        EXPECT_EQ(owner.gid, music) << path;
        EXPECT_EQ(owner.mode, 0664u) << path;
      }
    }
  }
  EXPECT_EQ(drive.Read("CTDATA.DAT"), "IMPORTED\r\nTAPE\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(Pwk()))
    if (entry.path().filename() != host::kLockFileName) {
      EXPECT_NE(entry.path().filename().string().rfind(".pwk", 0), 0u) << entry.path();
    }

  // The lock file has the folder's group, for exactly its writers; made by bob's first
  // save, it is his (only root may give a file away), made by root it is the folder's.
  const std::string lock_file = Pwk() + "/" + host::kLockFileName;
  EXPECT_EQ(OwnerOf(lock_file), (Owner{bob, music, 0660}));
  std::filesystem::remove(lock_file);
  {
    host::DataLock lock(Pwk());
    EXPECT_EQ(OwnerOf(lock_file), (Owner{alice, music, 0660}));
  }
  // Root's rewrite keeps another owner and group too.
  ASSERT_EQ(::chown(cd.c_str(), bob, music), 0);
  ASSERT_EQ(::chmod(cd.c_str(), 0640), 0);
  host::ReplaceFile(cd, "ROOT\r\nSAVED\r\n");
  EXPECT_EQ(OwnerOf(cd), (Owner{bob, music, 0640}));
}

// Counts the waits of a save: none may happen.
struct CountingWaiter final : host::LockWaiter {
  bool KeepWaiting(Milliseconds, const std::function<std::string()>&) override {
    ++waits;
    return false;
  }
  int waits = 0;
};

TEST_F(SharedFolder, AUserWhoMayOnlyReadCannotHoldUpASave) {
  const uid_t reader = accounts.User("pwkr", "");
  ASSERT_NE(reader, static_cast<uid_t>(-1));
  ASSERT_EQ(::chmod(Pwk().c_str(), 0755), 0);
  for (const char* name : {"CDDATA.DAT", "CTDATA.DAT", "CONFIG.DAT"})
    drive.Write(name, "A\r\nB\r\n");
  // A save has made the lock file, so the reader finds it among the files it tries.
  { host::DataLock first_save(Pwk()); }
  ASSERT_TRUE(std::filesystem::exists(Pwk() + "/" + host::kLockFileName));
  int to_reader[2], from_reader[2];
  ASSERT_EQ(::pipe(to_reader), 0);
  ASSERT_EQ(::pipe(from_reader), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(to_reader[1]);
    ::close(from_reader[0]);
    // Every lock it can take on every file of \PWK and on \PWK itself, held until told.
    const passwd* user = ::getpwuid(reader);
    if (::initgroups(user->pw_name, user->pw_gid) != 0 || ::setgid(user->pw_gid) != 0 ||
        ::setuid(reader) != 0)
      ::_exit(100);
    std::vector<int> held;
    std::vector<std::string> paths = {Pwk()};
    for (const auto& entry : std::filesystem::directory_iterator(Pwk()))
      paths.push_back(entry.path());
    for (const std::string& path : paths) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      if (fd < 0) continue;
      (void)!::flock(fd, LOCK_EX | LOCK_NB);
      struct flock range = {};
      range.l_type = F_RDLCK;
      range.l_whence = SEEK_SET;
      (void)!::fcntl(fd, F_SETLK, &range);
      held.push_back(fd);
    }
    char order = 0;
    (void)!::write(from_reader[1], "r", 1);
    // Told while the owner holds the lock: may the reader open its lock file?
    while (::read(to_reader[0], &order, 1) == 1) {
      const int fd = ::open((Pwk() + "/" + host::kLockFileName).c_str(), O_RDONLY);
      const char answer = fd >= 0 ? 'y' : errno == EACCES ? 'n' : '?';
      (void)!::write(from_reader[1], &answer, 1);
    }
    ::_exit(0);
  }
  ::close(to_reader[0]);
  ::close(from_reader[1]);
  char answer = 0;
  ASSERT_EQ(::read(from_reader[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'r');

  CountingWaiter waiter;
  host::LockWaiter* outer = host::SetLockWaiter(&waiter);
  {
    host::DataLock lock(Pwk());
    EXPECT_TRUE(lock.Held());
    ASSERT_EQ(::write(to_reader[1], "?", 1), 1);
    ASSERT_EQ(::read(from_reader[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'n') << "the reader could open the lock file";
  }
  Entry entry{"SAVED", "AT ONCE"};
  EXPECT_TRUE(AppendEntries(drive.Data("CDDATA.DAT"), &entry, 1));
  host::ReplaceFiles({{drive.Data("CDDATA.DAT"), "A\r\nB\r\n"}, {drive.Data("CTDATA.DAT"), ""}});
  host::SetLockWaiter(outer);
  EXPECT_EQ(waiter.waits, 0);
  EXPECT_EQ(drive.Read("CTDATA.DAT"), "");
  ::close(to_reader[1]);
  ::close(from_reader[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace pwk
