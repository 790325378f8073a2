#pragma once
// What an import does to the collections, worked out row by row before any file is
// written, and the summary and the report that tell the user.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/collector_entries.hpp"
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
  std::array<std::vector<Entry>, 5> added;
  std::array<int, 5> rows{};  // rows of the file meant for each media
  RowList added_rows;
  RowList held;      // already in the collection
  RowList repeated;  // an earlier row of the file is the same entry
  RowList left_out;  // their format names no media
  RowList empty;     // an empty artist or title
  RowList transliterated;
  RowList dropped;  // characters code page 437 cannot hold
  RowList cut;
  RowList full;       // the collection had no room left
  RowList unwished;   // new in a collection, and so taken off the wish list
  RowList kept_wish;  // new in a collection, and left on the wish list (--keep-wish)
  RowList elsewhere;  // new in a collection, and also in another
  // The wish list's entries that go: by their index in its file.
  std::vector<bool> wish_gone;
  size_t wishes_gone = 0;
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
  RowOutcome Take(const ImportRow& row);
  const ImportPlan& Plan() const { return plan_; }

 private:
  ImportPlan plan_;
  PlanRules rules_;
  // Each collection's artists and titles (joined by a 13, which no text holds), with the
  // line of the file's row that brought them, 0 for the collection's own.
  std::array<std::unordered_map<std::string, int>, 5> held_;
  std::array<size_t, 5> count_{};
  // Each file's entries and rows taken, folded as find folds them; for the wish list the
  // indexes of its entries.
  std::array<std::unordered_map<std::string, std::vector<size_t>>, 5> folded_;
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
