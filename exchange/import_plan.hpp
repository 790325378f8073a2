#pragma once
// What an import does to the collections, worked out before any file is written, and the
// summary that tells the user.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/import_file.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

// A row the summary lists: its line, and what to say of it ("File", "Compact Discs").
struct ListedRow {
  int line = 0;
  std::string note;
};

struct ImportPlan {
  // By the media's place in kMenuOrder.
  std::array<std::vector<Entry>, 5> added;
  std::array<int, 5> rows{};  // rows of the file meant for each media
  std::vector<ListedRow> duplicates;
  std::vector<ListedRow> left_out;  // their format names no media
  std::vector<ListedRow> empty;     // an empty artist or title
  std::vector<ListedRow> transliterated;
  std::vector<ListedRow> dropped;  // characters code page 437 cannot hold
  std::vector<ListedRow> cut;
  std::vector<ListedRow> full;  // the collection had no room left
};

struct Collection {
  std::vector<Entry> entries;  // as the catalogue loads them
};

// The entries each collection gains, in the file's order after its own. A row whose
// artist and title the collection already holds is a duplicate; so is a repeated row of
// the file, unless keep_repeats (a restore gives a collection back with its repeats). A
// collection takes entries up to max_entries; the rest is listed as full.
ImportPlan PlanImport(const ImportFile& file, const std::array<Collection, 5>& existing,
                      int max_entries, bool keep_repeats);

struct SummaryContext {
  std::string file_name;
  const ImportOptions* options = nullptr;
  int max_entries = 0;
  bool dry_run = false;
};

// The lines for standard error: entries imported per media, duplicates, rows left out and
// why, texts transliterated or cut, each list with its line numbers (the first 20 and a
// count).
std::string ImportSummary(const ImportFile& file, const ImportPlan& plan,
                          const SummaryContext& context);

// The exit status: 1 when a collection was too full to take every row, else 0.
int ImportStatus(const ImportPlan& plan);

}  // namespace pwk::exchange
