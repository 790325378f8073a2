#include "exchange/import_plan.hpp"

#include <unordered_set>

#include "exchange/media_names.hpp"

namespace pwk::exchange {

namespace {

constexpr size_t kListedLines = 20;

// An artist and title, as views into the entries and rows that outlive the plan's sets.
struct EntryKey {
  std::string_view artist;
  std::string_view title;
  bool operator==(const EntryKey&) const = default;
};

struct EntryKeyHash {
  size_t operator()(const EntryKey& key) const {
    const size_t artist = std::hash<std::string_view>{}(key.artist);
    return artist ^ (std::hash<std::string_view>{}(key.title) + 0x9E3779B97F4A7C15ull +
                     (artist << 6) + (artist >> 2));
  }
};

using EntrySet = std::unordered_set<EntryKey, EntryKeyHash>;

std::string Rows(size_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

std::string Lines(const std::vector<ListedRow>& rows) {
  std::string text = rows.size() == 1 ? "line " : "lines ";
  for (size_t i = 0; i < rows.size() && i < kListedLines; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(rows[i].line);
    if (!rows[i].note.empty()) text += " (" + rows[i].note + ")";
  }
  if (rows.size() > kListedLines)
    text += " and " + std::to_string(rows.size() - kListedLines) + " more";
  return text;
}

void List(std::string& out, std::string_view what, const std::vector<ListedRow>& rows) {
  if (rows.empty()) return;
  out += what;
  out += ": ";
  out += Rows(rows.size());
  out += ", ";
  out += Lines(rows);
  out += '\n';
}

}  // namespace

ImportPlan PlanImport(const ImportFile& file, const std::array<Collection, 5>& existing,
                      int max_entries, bool keep_repeats) {
  ImportPlan plan;
  std::array<EntrySet, 5> held;   // the collections' own entries
  std::array<EntrySet, 5> taken;  // the rows taken so far
  std::array<size_t, 5> count{};
  for (size_t m = 0; m < existing.size(); ++m) {
    held[m].reserve(existing[m].entries.size());
    for (const Entry& entry : existing[m].entries) held[m].insert({entry.artist, entry.title});
    count[m] = existing[m].entries.size();
  }
  for (const ImportRow& row : file.rows)
    if (row.media != 0) ++plan.rows[MenuIndex(row.media)];
  for (size_t m = 0; m < taken.size(); ++m) {
    taken[m].reserve(static_cast<size_t>(plan.rows[m]));
    plan.added[m].reserve(static_cast<size_t>(plan.rows[m]));
  }
  for (const ImportRow& row : file.rows) {
    if (row.transliterated) plan.transliterated.push_back({row.line, {}});
    if (row.dropped) plan.dropped.push_back({row.line, {}});
    if (row.cut) plan.cut.push_back({row.line, {}});
    if (row.media == 0) {
      plan.left_out.push_back({row.line, row.format});
      continue;
    }
    if (row.empty) {
      plan.empty.push_back({row.line, row.artist.empty() ? "no artist" : "no title"});
      continue;
    }
    const size_t m = MenuIndex(row.media);
    const EntryKey key{row.artist, row.title};
    if (held[m].contains(key) || (!keep_repeats && taken[m].contains(key))) {
      plan.duplicates.push_back({row.line, {}});
      continue;
    }
    if (count[m] >= static_cast<size_t>(max_entries)) {
      plan.full.push_back({row.line, std::string(MediaPlural(row.media))});
      continue;
    }
    ++count[m];
    plan.added[m].push_back({row.artist, row.title});
    if (!keep_repeats) taken[m].insert(key);
  }
  return plan;
}

std::string ImportSummary(const ImportFile& file, const ImportPlan& plan,
                          const SummaryContext& context) {
  std::string out;
  out += context.dry_run ? "Would import from " : "Imported from ";
  out += context.file_name;
  if (file.kind == ImportKind::kDiscogs) out += " (a Discogs collection export)";
  if (file.kind == ImportKind::kDiscogsWantlist) {
    out += " (a Discogs wantlist export";
    if (context.options == nullptr || !context.options->media) out += ", into the Wish List";
    out += ")";
  }
  out += '\n';
  bool any = false;
  for (size_t m = 0; m < kMenuOrder.size(); ++m) {
    if (plan.rows[m] == 0) continue;
    any = true;
    const size_t n = plan.added[m].size();
    out += "  ";
    out += MediaPlural(kMenuOrder[m]);
    out += ": " + std::to_string(n) + (n == 1 ? " new entry\n" : " new entries\n");
  }
  if (!any) out += "  no entries\n";
  if (context.options != nullptr && context.options->media) {
    out += "Every row is taken as ";
    out += MediaPlural(*context.options->media);
    out += " (--media ";
    out += MediaName(*context.options->media);
    out += ")";
    if (!file.media_column.empty()) out += "; the " + file.media_column + " column is not used";
    out += '\n';
  }
  List(out, "Duplicates skipped", plan.duplicates);
  List(out, "Left out, their format names no media", plan.left_out);
  List(out, "Left out, an empty artist or title", plan.empty);
  List(out, "Texts transliterated to code page 437", plan.transliterated);
  List(out, "Characters dropped, code page 437 cannot hold them", plan.dropped);
  List(out, "Texts cut to 30 (artist) or 45 (title) characters", plan.cut);
  List(out,
       "Not imported, the collection is full (" + std::to_string(context.max_entries) + " entries)",
       plan.full);
  if (context.dry_run) out += "Dry run: nothing was written.\n";
  return out;
}

int ImportStatus(const ImportPlan& plan) {
  return plan.full.empty() ? 0 : 1;
}

}  // namespace pwk::exchange
