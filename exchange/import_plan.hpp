#pragma once
// What an import does to the collections, worked out row by row before any file is
// written, and the summary and the report that tell the user.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/catalogue_files.hpp"
#include "exchange/collector_entries.hpp"
#include "exchange/entry_table.hpp"
#include "exchange/import_file.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

// A row the summary names: its line, its artist and title as kept (code page 437), and
// what to say of it ("Compact Discs", "File, FLAC").
struct ListedRow {
  int line = 0;
  std::string artist;
  std::string title;
  std::string note;
};

// The rows of one kind: how many, and the first ones, named.
struct RowList {
  static constexpr size_t kNamed = 10;
  size_t count = 0;
  std::vector<ListedRow> first;
  void Add(const ImportRow& row, std::string_view note = {});
};

// What became of one row, as the report writes it.
struct RowOutcome {
  std::string_view outcome;  // "new", "already in the collection", ...
  std::string detail;
};

struct ImportPlan {
  // By the media's place in kMenuOrder.
  std::array<size_t, 5> added{};  // entries each collection gains
  std::array<int, 5> rows{};      // rows of the file meant for each media
  RowList added_rows;
  RowList held;      // already in the collection
  RowList repeated;  // an earlier row of the file is the same entry
  RowList left_out;  // their format names no media
  RowList empty;     // an empty artist or title
  RowList transliterated;
  RowList dropped;  // characters code page 437 cannot hold
  RowList cut;
  RowList full;            // the collection had no room left
  RowList unwished;        // new in a collection, and so taken off the wish list
  RowList kept_wish;       // new in a collection, and left on the wish list (--keep-wish)
  RowList elsewhere;       // new in a collection, and also in another
  size_t wishes_gone = 0;  // the wish list's entries that go
};

struct PlanRules {
  int max_entries = 500;
  bool keep_repeats = false;  // --as-is
  bool keep_wish = false;
};

// The plan, a row at a time: the entries each collection gains, in the file's order after
// its own. A row whose artist and title the collection already holds is left out; so is a
// repeated row of the file, unless keep_repeats (a restore gives a collection back with
// its repeats). A collection takes entries up to max_entries; the rest is listed as full.
// A row new in a collection that is on the wish list takes it off (unless keep_wish), and
// one that another collection holds is said to be there too, both compared as find
// compares (case and accents folded). The files are by their place in kMenuOrder.
class ImportPlanner {
 public:
  ImportPlanner(const std::array<HeldFile, 5>& files, const PlanRules& rules);
  // The row planned; outcome, when given, says what became of it.
  void Take(const ImportRow& row, RowOutcome* outcome = nullptr);
  const ImportPlan& Plan() const { return plan_; }
  // The new content of each file that changes. Ends the planner.
  std::vector<FileBytes> Changes(const std::array<HeldFile, 5>& files);

 private:
  // The texts the tables point into: stores 0-4 the collections' own entries as lines,
  // stores 5-9 each collection's new file, its bytes before the new lines then the new
  // lines, written as the rows come.
  std::string_view StoreText(size_t store) const {
    return store < 5 ? std::string_view(own_[store]) : std::string_view(out_[store - 5]);
  }
  bool Held(size_t m, std::string_view artist, std::string_view title, uint32_t hash, int& line);
  uint32_t FoldedHash(std::string_view artist, std::string_view title);
  bool SameFolded(StoredEntry stored, std::string_view artist, std::string_view title);

  ImportPlan plan_;
  PlanRules rules_;
  std::array<std::string, 5> own_;
  std::array<std::string, 5> out_;
  std::array<std::string, 5> tail_;  // what comes after the new lines: a 26 and the rest
  std::array<size_t, 5> head_{};     // where the new lines start in out_
  // The artists and titles byte for byte, with the line of the row that brought each (0
  // for a collection's own); and folded as find folds them, the wish list's own entries
  // with their index, kGone once a row has met them.
  EntryTable exact_;
  EntryTable folded_;
  std::array<size_t, 5> count_{};
  std::vector<bool> wish_gone_;  // by the index of the wish list's entries
  std::string fold_artist_;
  std::string fold_title_;
  std::string fold_other_;
};

struct SummaryContext {
  std::string file_name;
  const ImportOptions* options = nullptr;
  int max_entries = 0;
  bool dry_run = false;
};

// The lines for standard error: how the file was read, entries imported per media, then
// for each kind of row its count and the first ten as line, artist and title.
std::string ImportSummary(const ImportFile& file, const ImportPlan& plan,
                          const SummaryContext& context);

// Every row's outcome as CSV: line, media, artist, title, outcome, detail.
class ImportReport {
 public:
  ImportReport();
  void Add(const ImportRow& row, const RowOutcome& outcome);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The exit status: 1 when a collection was too full to take every row, else 0.
int ImportStatus(const ImportPlan& plan);

}  // namespace pwk::exchange
