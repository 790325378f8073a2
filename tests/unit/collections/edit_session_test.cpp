// The edit screen's saves when another window changes the same file between the screen's
// load and its S or D: what is written, and when the save is refused.
#include "collections/edit_session.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/host_files.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;
using testing::TempDrive;

using Entries = std::vector<std::pair<std::string, std::string>>;

}  // namespace

void PrintTo(EditSave result, std::ostream* out) {
  *out << (result == EditSave::kSaved ? "saved" : "refused");
}

namespace {

std::string FileOf(const Entries& entries) {
  std::string bytes;
  for (const auto& [artist, title] : entries) bytes += artist + "\r\n" + title + "\r\n";
  return bytes;
}

const Entries kFive = {{"A1", "T1"}, {"A2", "T2"}, {"A3", "T3"}, {"A4", "T4"}, {"A5", "T5"}};

// What another window does, each through the programs' own writers.
using Elsewhere = std::function<void(const std::string& path)>;

Elsewhere Append(std::string artist, std::string title) {
  return [=](const std::string& path) {
    Entry entry{artist, title};
    AppendEntries(path, &entry, 1);
  };
}
Elsewhere Rewrite(Entries entries) {
  return [=](const std::string& path) { host::ReplaceFile(path, FileOf(entries)); };
}

struct MergeCase {
  const char* name;
  Entries file;
  int slot;               // the screen's entry
  std::string new_title;  // typed into it before the keys; empty: no edit
  // S and D are the screen's keys; * is where the other window's change comes.
  std::string keys;
  Elsewhere elsewhere;
  std::vector<EditSave> results;
  Entries expected;
};

class EditSessionTest : public ::testing::Test {
 protected:
  HeadlessConsole console;
  TempDrive drive;
};

TEST_F(EditSessionTest, OneChangeReachesTheFileAsItIsNow) {
  using enum EditSave;
  const Entries five_with_t3x = {
      {"A1", "T1"}, {"A2", "T2"}, {"A3", "T3X"}, {"A4", "T4"}, {"A5", "T5"}};
  const Entries four_without_3 = {{"A1", "T1"}, {"A2", "T2"}, {"A4", "T4"}, {"A5", "T5"}};
  const std::vector<MergeCase> cases = {
      {"unchanged, S", kFive, 3, "T3X", "S", nullptr, {kSaved}, five_with_t3x},
      {"unchanged, D", kFive, 3, "", "D", nullptr, {kSaved}, four_without_3},
      {"unchanged, D then S writes it back edited",
       kFive,
       3,
       "T3X",
       "DS",
       nullptr,
       {kSaved, kSaved},
       five_with_t3x},
      {"an entry appended elsewhere, S",
       kFive,
       3,
       "T3X",
       "*S",
       Append("B", "NEW"),
       {kSaved},
       {{"A1", "T1"}, {"A2", "T2"}, {"A3", "T3X"}, {"A4", "T4"}, {"A5", "T5"}, {"B", "NEW"}}},
      {"an entry appended elsewhere, D",
       kFive,
       3,
       "",
       "*D",
       Append("B", "NEW"),
       {kSaved},
       {{"A1", "T1"}, {"A2", "T2"}, {"A4", "T4"}, {"A5", "T5"}, {"B", "NEW"}}},
      {"another entry edited elsewhere, S",
       kFive,
       3,
       "T3X",
       "*S",
       Rewrite({{"A1", "T1"}, {"A2", "T2"}, {"A3", "T3"}, {"A4", "T4"}, {"A5", "T5B"}}),
       {kSaved},
       {{"A1", "T1"}, {"A2", "T2"}, {"A3", "T3X"}, {"A4", "T4"}, {"A5", "T5B"}}},
      {"an entry before it deleted elsewhere, S",
       kFive,
       3,
       "T3X",
       "*S",
       Rewrite({{"A2", "T2"}, {"A3", "T3"}, {"A4", "T4"}, {"A5", "T5"}}),
       {kSaved},
       {{"A2", "T2"}, {"A3", "T3X"}, {"A4", "T4"}, {"A5", "T5"}}},
      {"the entry edited elsewhere, S is refused",
       kFive,
       3,
       "T3X",
       "*S",
       Rewrite({{"A1", "T1"}, {"A2", "T2"}, {"A3", "T3B"}, {"A4", "T4"}, {"A5", "T5"}}),
       {kRefused},
       {{"A1", "T1"}, {"A2", "T2"}, {"A3", "T3B"}, {"A4", "T4"}, {"A5", "T5"}}},
      {"the entry deleted elsewhere, D is refused",
       kFive,
       3,
       "",
       "*D",
       Rewrite(four_without_3),
       {kRefused},
       four_without_3},
      {"the entry deleted elsewhere, S is refused and stays refused",
       kFive,
       3,
       "T3X",
       "*SS",
       Rewrite(four_without_3),
       {kRefused, kRefused},
       four_without_3},
      // With equal entries the first equal slot is the screen's: its own one was edited
      // elsewhere, so the other equal one takes the change.
      {"duplicates: the first equal slot",
       {{"X", "T"}, {"Y", "U"}, {"X", "T"}},
       1,
       "TX",
       "*S",
       Rewrite({{"Z", "T"}, {"Y", "U"}, {"X", "T"}}),
       {kSaved},
       {{"Z", "T"}, {"Y", "U"}, {"X", "TX"}}},
      // The screen on the second of two equal entries stays on the second.
      {"duplicates: the same occurrence",
       {{"X", "T"}, {"Y", "U"}, {"X", "T"}},
       3,
       "TX",
       "*S",
       Append("B", "NEW"),
       {kSaved},
       {{"X", "T"}, {"Y", "U"}, {"X", "TX"}, {"B", "NEW"}}},
      {"D, a change elsewhere, S: back after the entry before it",
       kFive,
       3,
       "T3X",
       "D*S",
       Rewrite({{"B", "NEW"}, {"A1", "T1"}, {"A2", "T2"}, {"A4", "T4"}, {"A5", "T5"}}),
       {kSaved, kSaved},
       {{"B", "NEW"}, {"A1", "T1"}, {"A2", "T2"}, {"A3", "T3X"}, {"A4", "T4"}, {"A5", "T5"}}},
      {"D, the entry before it gone elsewhere, S: at the end",
       kFive,
       3,
       "",
       "D*S",
       Rewrite({{"A1", "T1"}, {"A4", "T4"}, {"A5", "T5"}}),
       {kSaved, kSaved},
       {{"A1", "T1"}, {"A4", "T4"}, {"A5", "T5"}, {"A3", "T3"}}},
      {"D of the first entry, a change elsewhere, S: at the start",
       kFive,
       1,
       "",
       "D*S",
       Append("B", "NEW"),
       {kSaved, kSaved},
       {{"A1", "T1"}, {"A2", "T2"}, {"A3", "T3"}, {"A4", "T4"}, {"A5", "T5"}, {"B", "NEW"}}},
      {"D, a change elsewhere, D again: the file stays as the other made it",
       kFive,
       3,
       "",
       "D*D",
       Append("B", "NEW"),
       {kSaved, kSaved},
       {{"A1", "T1"}, {"A2", "T2"}, {"A4", "T4"}, {"A5", "T5"}, {"B", "NEW"}}},
      {"S, a change elsewhere, D: the saved text is found",
       kFive,
       3,
       "T3X",
       "S*D",
       Append("B", "NEW"),
       {kSaved, kSaved},
       {{"A1", "T1"}, {"A2", "T2"}, {"A4", "T4"}, {"A5", "T5"}, {"B", "NEW"}}},
      // After a merge the store holds the file as written: the next S, with nothing
      // changed elsewhere, keeps the other window's entry.
      {"a merge, then S again",
       kFive,
       3,
       "T3X",
       "*SS",
       Append("B", "NEW"),
       {kSaved, kSaved},
       {{"A1", "T1"}, {"A2", "T2"}, {"A3", "T3X"}, {"A4", "T4"}, {"A5", "T5"}, {"B", "NEW"}}},
      {"a merge, then D",
       kFive,
       3,
       "T3X",
       "*SD",
       Append("B", "NEW"),
       {kSaved, kSaved},
       {{"A1", "T1"}, {"A2", "T2"}, {"A4", "T4"}, {"A5", "T5"}, {"B", "NEW"}}},
      {"the last entry deleted, the file emptied elsewhere, S",
       {{"A1", "T1"}},
       1,
       "",
       "D*S",
       Rewrite({}),
       {kSaved, kSaved},
       {{"A1", "T1"}}},
  };
  const std::string path = drive.Data("CDDATA.DAT");
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    drive.Write("CDDATA.DAT", FileOf(c.file));
    EntryStore store;
    EditedFile file = LoadForEdit(store, path);
    ASSERT_EQ(file.count, static_cast<int>(c.file.size()));
    ChooseEntry(store, file, c.slot);
    if (!c.new_title.empty()) store.SetTitle(file.slot, c.new_title);
    std::vector<EditSave> results;
    for (char key : c.keys) {
      if (key == '*')
        c.elsewhere(path);
      else
        results.push_back(SaveEdit(store, file, key == 'D'));
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(drive.Read("CDDATA.DAT"), FileOf(c.expected));
  }
}

// Two screens on one file, as two windows: each one's save keeps the other's.
TEST_F(EditSessionTest, TwoScreensEachKeepTheOthersSave) {
  const std::string path = drive.Data("CDDATA.DAT");
  drive.Write("CDDATA.DAT", FileOf(kFive));
  EntryStore store_a, store_b;
  EditedFile a = LoadForEdit(store_a, path);
  EditedFile b = LoadForEdit(store_b, path);
  ChooseEntry(store_a, a, 2);
  ChooseEntry(store_b, b, 4);
  store_a.SetTitle(2, "FROM A");
  store_b.SetTitle(4, "FROM B");
  EXPECT_EQ(SaveEdit(store_a, a, false), EditSave::kSaved);
  EXPECT_EQ(SaveEdit(store_b, b, false), EditSave::kSaved);
  store_a.SetArtist(2, "AGAIN A");
  EXPECT_EQ(SaveEdit(store_a, a, false), EditSave::kSaved);
  EXPECT_EQ(
      drive.Read("CDDATA.DAT"),
      FileOf({{"A1", "T1"}, {"AGAIN A", "FROM A"}, {"A3", "T3"}, {"A4", "FROM B"}, {"A5", "T5"}}));
}

// The stamp tells a state from every later one, even where rewrites and appends come
// quicker than the file system's clock moves and a freed file number is taken again.
TEST_F(EditSessionTest, EveryChangeGivesANewStamp) {
  const std::string path = drive.Data("CDDATA.DAT");
  drive.Write("CDDATA.DAT", FileOf(kFive));
  std::vector<host::FileStamp> seen = {host::StampOf(path)};
  for (int i = 0; i < 50; ++i) {
    if (i % 2 == 0)
      host::ReplaceFile(path, FileOf(kFive));
    else
      Append("B", "NEW")(path);
    const host::FileStamp now = host::StampOf(path);
    for (const host::FileStamp& before : seen) ASSERT_NE(now, before) << "after change " << i;
    ASSERT_GT(now.modified_ns, seen.back().modified_ns);
    seen.push_back(now);
  }
}

}  // namespace
}  // namespace pwk
