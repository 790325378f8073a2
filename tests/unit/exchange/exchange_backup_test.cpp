// backup and restore: the six files back byte for byte, every bad archive refused with
// nothing changed, and a restore stopped midway leaving the old six or the new six.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "exchange/backup_archive.hpp"
#include "exchange/backup_files.hpp"
#include "exchange/collector.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"
#include "host/replacement_file.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/directory_listing.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/killed_child.hpp"

namespace pwk::exchange {
namespace {

using testing::Listing;
using Six = std::map<std::string, std::string>;

const Six kOld = {
    {"CDDATA.DAT", "NIRVANA\r\nNEVERMIND\r\nBJ\x99RK\r\nDEBUT\r\n"},
    {"CTDATA.DAT", ""},
    {"ETDATA.DAT",
     "A\r\n1\rB\r\n\x1a"
     "after the end"},
    {"ALDATA.DAT", "nirvana\r\nbleach\r\n\r\n"},
    {"WISHFILE.DAT", "ABBA\r\nGOLD\r\n"},
    {"CONFIG.DAT", "JANE OWNER\r\n12 ELM STREET\r\n\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xEB\r\n"},
};
const LocalTime kNow{DateOf(2026, 3, 2), 10, 20, 30};

// A member as a test crafts it: a file, or a link to `link`.
struct Crafted {
  std::string name;
  std::string bytes;
  std::string link;
};

std::string Pack(const std::vector<Crafted>& members, bool gzip = true) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  if (gzip) archive_write_add_filter_gzip(a);
  archive_write_open2(
      a, &out, nullptr,
      [](archive*, void* to, const void* bytes, size_t n) -> la_ssize_t {
        static_cast<std::string*>(to)->append(static_cast<const char*>(bytes), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr, nullptr);
  for (const Crafted& member : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_perm(entry, 0644);
    if (member.link.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, member.link.c_str());
    }
    archive_write_header(a, entry);
    if (!member.bytes.empty()) archive_write_data(a, member.bytes.data(), member.bytes.size());
    archive_entry_free(entry);
  }
  archive_write_free(a);
  return out;
}

// Bytes compressed with gzip alone, for an archive made by hand.
std::string Gzip(const std::string& bytes) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_raw(a);
  archive_write_add_filter_gzip(a);
  archive_write_open2(
      a, &out, nullptr,
      [](archive*, void* to, const void* data, size_t n) -> la_ssize_t {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr, nullptr);
  archive_entry* entry = archive_entry_new();
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_write_header(a, entry);
  archive_write_data(a, bytes.data(), bytes.size());
  archive_entry_free(entry);
  archive_write_free(a);
  return out;
}

// A ustar header that declares a member of `size` bytes, with none of them after it.
std::string HeaderDeclaring(const std::string& name, uint64_t size) {
  std::string header(512, '\0');
  name.copy(header.data(), name.size());
  std::snprintf(header.data() + 100, 8, "%07o", 0644);
  std::snprintf(header.data() + 108, 8, "%07o", 0);
  std::snprintf(header.data() + 116, 8, "%07o", 0);
  std::snprintf(header.data() + 124, 12, "%011llo", static_cast<unsigned long long>(size));
  std::snprintf(header.data() + 136, 12, "%011o", 0);
  header[156] = '0';
  std::memcpy(header.data() + 257,
              "ustar\0"
              "00",
              8);
  std::memset(header.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(header.data() + 148, 8, "%06o", sum);
  return header;
}

class BackupTest : public testing::CommandRun {
 protected:
  BackupTest() : CommandRun(kNow) {}
  void SetUp() override {
    Put(kOld);
    away = drive.Root() + "/away";
    std::filesystem::create_directory(away);
  }
  void Put(const Six& six) {
    for (const auto& [name, bytes] : six) drive.Write(name, bytes);
  }
  Six Now() const {
    Six six;
    for (std::string_view name : kBackupFiles)
      if (drive.Exists(name)) six[std::string(name)] = drive.Read(name);
    return six;
  }
  std::string WriteAway(const std::string& name, const std::string& bytes) {
    const std::string path = away + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The members of a real backup of kOld, to change one by one.
  std::vector<Crafted> Members() {
    std::vector<Crafted> members;
    ArchiveRules rules{{std::string(kManifestName)}, kMostDataBytes};
    for (std::string_view name : kBackupFiles) rules.names.push_back("PWK/" + std::string(name));
    const std::vector<DataCopy> files = [&] {
      std::vector<DataCopy> copies;
      for (std::string_view name : kBackupFiles)
        copies.push_back({std::string(name), {}, true, kOld.at(std::string(name))});
      return copies;
    }();
    for (const ArchiveMember& member : UnpackTarGz(MakeBackup(files, kNow), rules).members)
      members.push_back({member.name, member.bytes, {}});
    return members;
  }

  std::string away;
};

TEST_F(BackupTest, BackUpThenRestoreIntoAnEmptyPwk) {
  const std::string archive = away + "/six.tar.gz";
  ASSERT_EQ(RunBackup({archive}, Context()), 0) << err.text;
  for (std::string_view name : kBackupFiles) std::filesystem::remove(drive.Data(name));
  ASSERT_EQ(Listing(drive.Root() + "/PWK"), std::vector<std::string>{});
  ASSERT_EQ(RunRestore({archive}, Context()), 0) << err.text;
  EXPECT_EQ(Now(), kOld);
  // With nothing there before, nothing is saved beside the archive.
  EXPECT_EQ(Listing(away), std::vector<std::string>{"six.tar.gz"});

  // Over other files: those are saved beside the archive first, and restore brings them back.
  Put({{"CDDATA.DAT", "U2\r\nWAR\r\n"}, {"CONFIG.DAT", "SOMEONE ELSE\r\n"}});
  const Six changed = Now();
  ASSERT_EQ(RunRestore({archive}, Context()), 0) << err.text;
  EXPECT_EQ(Now(), kOld);
  const std::string saved = "platterwick-before-restore-20260302-102030.tar.gz";
  EXPECT_EQ(Listing(away), (std::vector<std::string>{saved, "six.tar.gz"}));
  EXPECT_NE(out.text.find("The files as they were are in " + away + "/" + saved),
            std::string::npos);
  ASSERT_EQ(RunRestore({away + "/" + saved}, Context()), 0) << err.text;
  EXPECT_EQ(Now(), changed);
}

TEST_F(BackupTest, TheManifestAndTheNames) {
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(away);
  EXPECT_EQ(RunBackup({""}, Context()), 0) << err.text;
  EXPECT_EQ(RunBackup({""}, Context()), 2);
  EXPECT_EQ(err.text,
            "platterwick backup: platterwick-20260302-102030.tar.gz exists already: nothing "
            "written\n");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(Listing(away), std::vector<std::string>{"platterwick-20260302-102030.tar.gz"});

  EXPECT_EQ(RunBackup({"-"}, Context()), 0);
  ArchiveRules rules{{std::string(kManifestName)}, kMostDataBytes};
  for (std::string_view name : kBackupFiles) rules.names.push_back("PWK/" + std::string(name));
  const Unpacked unpacked = UnpackTarGz(out.text, rules);
  ASSERT_EQ(unpacked.problem, "");
  ASSERT_EQ(unpacked.members[0].name, "manifest.json");
  const std::string& manifest = unpacked.members[0].bytes;
  for (const char* part :
       {"\"version\": \"", "\"made\": \"2026-03-02 10:20:30\"", "\"name\": \"CDDATA.DAT\"",
        "\"size\": 34", "\"entries\": 2\n", "\"name\": \"ALDATA.DAT\",\n      \"size\": 19",
        "\"sha256\": \"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\""})
    EXPECT_NE(manifest.find(part), std::string::npos) << part << "\n" << manifest;

  std::filesystem::remove(drive.Data("CONFIG.DAT"));
  EXPECT_EQ(RunBackup({"-"}, Context()), 2);
  EXPECT_EQ(err.text, "platterwick backup: " + drive.Data("CONFIG.DAT") +
                          " is missing: a backup holds all six data files (see platterwick "
                          "check)\n");
}

TEST_F(BackupTest, EntryCountsAsTheCatalogueReadsThem) {
  const struct {
    std::string bytes;
    int64_t entries;
  } cases[] = {{"", 0},
               {"\r\n", 1},
               {"A\r\nB\r\n", 1},
               {"A\r\nB", 1},
               {"A\r\n", 1},
               {"A\rB\rC\r", 2},
               {"A\r\nB\r\n\r\n", 2},
               {"A\r\n\nB\r\n", 1},
               {"A\x1a\r\nB", 1},
               {"A\r\nB\r\nC\r\nD\r\n\x1a", 2}};
  for (const auto& c : cases) {
    drive.Write("CDDATA.DAT", c.bytes);
    EXPECT_EQ(EntryCount(c.bytes), c.entries) << c.bytes;
    // The count check gives; the store reads an empty file as one empty entry.
    if (!c.bytes.empty()) {
      EXPECT_EQ(static_cast<int64_t>(LoadEntries(drive.Data("CDDATA.DAT")).size()), c.entries)
          << c.bytes;
    }
  }
}

TEST_F(BackupTest, ABadArchiveIsRefusedWithNothingChanged) {
  auto with = [&](auto change) {
    std::vector<Crafted> members = Members();
    change(members);
    return Pack(members);
  };
  auto member = [](std::vector<Crafted>& members, const std::string& name) -> Crafted& {
    for (Crafted& m : members)
      if (m.name == name) return m;
    throw std::logic_error("no " + name);
  };
  std::string flipped = Pack(Members());
  // Early in the compressed bytes, where the first header lies (a byte of the padding at
  // the end would change nothing that is kept); what it breaks depends on those bytes.
  flipped[30] ^= 0x01;
  const std::string two_gb = Gzip(HeaderDeclaring("PWK/CDDATA.DAT", uint64_t{2} << 30));
  const struct {
    const char* what;
    std::string archive;
    std::string problem;
  } cases[] = {
      {"a changed byte in a file",
       with([&](auto& m) { member(m, "PWK/CDDATA.DAT").bytes[0] = 'M'; }),
       "PWK/CDDATA.DAT: its SHA-256 is not the manifest's (the file was changed)"},
      {"a changed byte of the archive", flipped, ""},
      {"a missing file",
       with([&](auto& m) { std::erase_if(m, [](auto& c) { return c.name == "PWK/CONFIG.DAT"; }); }),
       "PWK/CONFIG.DAT: missing from the archive"},
      {"no manifest",
       with([&](auto& m) { std::erase_if(m, [](auto& c) { return c.name == "manifest.json"; }); }),
       "manifest.json: missing from the archive"},
      {"an extra file", with([](auto& m) {
         m.push_back({"PWK/NOTES.TXT", "mine", {}});
       }),
       "PWK/NOTES.TXT: not a file of a backup"},
      {"a file twice", with([](auto& m) {
         m.push_back({"PWK/CDDATA.DAT", "U2\r\nWAR\r\n", {}});
       }),
       "PWK/CDDATA.DAT: twice in the archive"},
      {"../", with([](auto& m) {
         m.insert(m.begin() + 1, {"PWK/../../CDDATA.DAT", "x", {}});
       }),
       "PWK/../../CDDATA.DAT: a path outside \\PWK"},
      {"an absolute path", with([](auto& m) {
         m.insert(m.begin() + 1, {"/PWK/CDDATA.DAT", "x", {}});
       }),
       "/PWK/CDDATA.DAT: an absolute path, outside \\PWK"},
      {"a symbolic link", with([&](auto& m) {
         member(m, "PWK/CDDATA.DAT") = {"PWK/CDDATA.DAT", "", "/etc/passwd"};
       }),
       "PWK/CDDATA.DAT: a symbolic link, not a file"},
      {"a 2 GB member", two_gb,
       "PWK/CDDATA.DAT: 2147483648 bytes, more than the 268435456 a data file may hold"},
      {"not gzip at all", Pack(Members(), false), "not a gzip file: a backup is a .tar.gz"},
      {"a manifest that is not JSON",
       with([&](auto& m) { member(m, "manifest.json").bytes = "{"; }), "manifest.json: not JSON"},
  };
  const Six before = Now();
  for (const auto& c : cases) {
    const std::string path = WriteAway("bad.tar.gz", c.archive);
    for (bool dry_run : {false, true}) {
      EXPECT_EQ(RunRestore({path, dry_run}, Context()), 2) << c.what;
      EXPECT_EQ(err.text.rfind("platterwick restore: " + path + ": " + c.problem, 0), 0)
          << c.what << ": " << err.text;
      EXPECT_EQ(err.text.find('\n'), err.text.size() - 1) << c.what;
      EXPECT_EQ(Now(), before) << c.what;
      EXPECT_EQ(Listing(away), std::vector<std::string>{"bad.tar.gz"}) << c.what;
    }
  }
}

// A restore stopped (SIGKILL) the nth time it reaches a step of its writes, then a clean
// start: the six are the old six or the new six, and nothing else is left in \PWK.

// The six files of a backup as a test compares them.
Six SixOf(const std::string& archive) {
  Six six;
  CheckedBackup backup = CheckBackup(ReadBytes(archive));
  EXPECT_EQ(backup.problem, "") << archive;
  for (const DataCopy& file : backup.files)
    if (file.exists) six[file.name] = file.bytes;
  return six;
}

TEST_F(BackupTest, ARestoreStoppedMidwayLeavesTheOldSixOrTheNewSix) {
  Six fresh;
  for (const auto& [name, bytes] : kOld) fresh[name] = "NEW " + name + "\r\nX\r\n";
  const std::string old_archive = away + "/old.tar.gz";
  ASSERT_EQ(RunBackup({old_archive}, Context()), 0) << err.text;
  Put(fresh);
  const std::string archive = away + "/fresh.tar.gz";
  ASSERT_EQ(RunBackup({archive}, Context()), 0) << err.text;
  std::vector<std::string> six;
  for (std::string_view name : kBackupFiles) six.emplace_back(name);
  std::sort(six.begin(), six.end());
  const std::vector<std::string> archives = {"fresh.tar.gz", "old.tar.gz"};
  // The clean start after the kill: a program that reads (a backup, which finishes a
  // recorded change as it takes the lock) finds the old six or the new six; then one that
  // writes (a restore, which saves what it found beside its archive first, or an add)
  // finds the same and leaves nothing else in \PWK.
  const auto found_by_backup = [&] {
    const std::string after = away + "/after.tar.gz";
    EXPECT_EQ(RunBackup({after}, Context()), 0) << err.text;
    Six found = SixOf(after);
    EXPECT_EQ(found, Now());
    return found;
  };
  const auto found_by_restore = [&] {
    EXPECT_EQ(RunRestore({old_archive}, Context()), 0) << err.text;
    EXPECT_EQ(Now(), kOld);
    return SixOf(away + "/platterwick-before-restore-20260302-102030.tar.gz");
  };
  const auto found_by_add = [&] {
    EXPECT_EQ(RunAdd({'C', "U2", "WAR"}, Context()), 0) << err.text;
    Six found = Now();
    std::string& tapes = found["CTDATA.DAT"];
    EXPECT_TRUE(tapes.ends_with("U2\r\nWAR\r\n")) << tapes;
    tapes.resize(tapes.size() - std::string_view("U2\r\nWAR\r\n").size());
    return found;
  };
  for (host::SaveStep step : testing::kRewriteSteps) {
    // Every time the step is reached, up to a restore that runs to its end: first the save
    // of the files of now beside the archive, then the six.
    bool finished = false;
    for (int nth = 1; !finished && nth <= 20; ++nth) {
      Put(kOld);
      const testing::ChildEnd end =
          testing::KilledAt(step, nth, [&] { return RunRestore({archive}, Context()); });
      const std::string when = "killed at step " + std::to_string(static_cast<int>(step)) +
                               ", time " + std::to_string(nth);
      finished = !end.killed;
      if (finished) {
        EXPECT_TRUE(end.succeeded) << when;
        EXPECT_GT(nth, 1) << when << ": the step was never reached";
        EXPECT_EQ(Now(), fresh) << when;
      }
      // Nothing but the archives is beside them: the killed restore's save of the files
      // of then is whole or not there at all.
      for (const std::string& name : Listing(away))
        if (std::find(archives.begin(), archives.end(), name) == archives.end()) {
          EXPECT_EQ(name, "platterwick-before-restore-20260302-102030.tar.gz") << when;
          EXPECT_EQ(SixOf(away + "/" + name), kOld) << when;
          std::filesystem::remove(away + "/" + name);
        }
      const Six found = found_by_backup();
      EXPECT_TRUE(found == kOld || found == fresh) << when;
      EXPECT_EQ(nth % 2 == 0 ? found_by_add() : found_by_restore(), found) << when;
      std::vector<std::string> listed = Listing(drive.Root() + "/PWK");
      std::erase(listed, host::kLockFileName);  // made by the first save, kept
      EXPECT_EQ(listed, six) << when;
      for (const std::string& name : Listing(away))
        if (std::find(archives.begin(), archives.end(), name) == archives.end())
          std::filesystem::remove(away + "/" + name);
    }
    EXPECT_TRUE(finished) << "step " << static_cast<int>(step);
  }
}

}  // namespace
}  // namespace pwk::exchange
