#include "exchange/import_plan.hpp"

#include "cp437/cp437_utf8.hpp"
#include "exchange/entry_formats.hpp"
#include "exchange/media_names.hpp"
#include "exchange/text_search.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

std::string Rows(size_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

std::string HeldKey(std::string_view artist, std::string_view title) {
  std::string key;
  key.reserve(artist.size() + 1 + title.size());
  key.append(artist);
  key += '\r';
  key.append(title);
  return key;
}

// A text of the summary: its glyphs, or "" for an empty one, so that the row still reads.
void AppendText(std::string& out, std::string_view cp437) {
  if (cp437.empty())
    out += "\"\"";
  else
    AppendGlyphsAsUtf8(out, cp437);
}

// The entry as find compares entries: SameEntry's rule.
std::string FoldedKey(std::string_view artist, std::string_view title) {
  std::string key = SearchKey(artist);
  key += '\r';
  AppendSearchKey(key, title);
  key += '\r';
  key += static_cast<char>(artist.size());
  key += static_cast<char>(title.size());
  return key;
}

void List(std::string& out, std::string_view what, const RowList& rows) {
  if (rows.count == 0) return;
  out += what;
  out += ": ";
  out += Rows(rows.count);
  out += '\n';
  for (const ListedRow& row : rows.first) {
    out += "  line " + std::to_string(row.line) + ": ";
    AppendText(out, row.artist);
    out += " - ";
    AppendText(out, row.title);
    if (!row.note.empty()) out += " (" + row.note + ")";
    out += '\n';
  }
  if (rows.count > rows.first.size())
    out += "  and " + std::to_string(rows.count - rows.first.size()) + " more\n";
}

void AddDetail(std::string& detail, std::string_view what) {
  if (!detail.empty()) detail += "; ";
  detail += what;
}

}  // namespace

void RowList::Add(const ImportRow& row, std::string_view note) {
  ++count;
  if (first.size() < kNamed) first.push_back({row.line, row.artist, row.title, std::string(note)});
}

ImportPlanner::ImportPlanner(const std::array<HeldFile, 5>& files, const PlanRules& rules)
    : rules_(rules) {
  const size_t wish = MenuIndex(kWishListLetter);
  plan_.wish_gone.assign(files[wish].entries.size(), false);
  for (size_t m = 0; m < files.size(); ++m) {
    const std::vector<Entry>& entries = files[m].entries;
    held_[m].reserve(entries.size());
    folded_[m].reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      held_[m].emplace(HeldKey(entries[i].artist, entries[i].title), 0);
      folded_[m][FoldedKey(entries[i].artist, entries[i].title)].push_back(i);
    }
    count_[m] = entries.size();
  }
}

RowOutcome ImportPlanner::Take(const ImportRow& row) {
  RowOutcome result;
  if (row.transliterated) {
    plan_.transliterated.Add(row);
    AddDetail(result.detail, "transliterated");
  }
  if (row.dropped) {
    plan_.dropped.Add(row);
    AddDetail(result.detail, "characters dropped");
  }
  if (row.cut) {
    plan_.cut.Add(row);
    AddDetail(result.detail, "cut");
  }
  if (row.media == 0) {
    plan_.left_out.Add(row, row.format);
    result.outcome = "left out";
    AddDetail(result.detail, "its format names no media: " + row.format);
    return result;
  }
  ++plan_.rows[MenuIndex(row.media)];
  if (row.empty) {
    const std::string_view why = row.artist.empty() ? "no artist" : "no title";
    plan_.empty.Add(row, why);
    result.outcome = "left out";
    AddDetail(result.detail, why);
    return result;
  }
  const size_t m = MenuIndex(row.media);
  const std::string_view plural = MediaPlural(row.media);
  std::string key = HeldKey(row.artist, row.title);
  if (const auto held = held_[m].find(key); held != held_[m].end()) {
    if (held->second == 0) {
      plan_.held.Add(row, plural);
      result.outcome = "already in the collection";
      AddDetail(result.detail, plural);
      return result;
    }
    if (!rules_.keep_repeats) {
      const std::string first = "as line " + std::to_string(held->second);
      plan_.repeated.Add(row, first);
      result.outcome = "repeated in the file";
      AddDetail(result.detail, first);
      return result;
    }
  }
  if (count_[m] >= static_cast<size_t>(rules_.max_entries)) {
    plan_.full.Add(row, plural);
    result.outcome = "collection full";
    AddDetail(result.detail, std::string(plural) + " holds " + std::to_string(rules_.max_entries));
    return result;
  }
  ++count_[m];
  plan_.added[m].push_back({row.artist, row.title});
  plan_.added_rows.Add(row, plural);
  result.outcome = "new";
  AddDetail(result.detail, plural);
  if (!rules_.keep_repeats) held_[m].emplace(std::move(key), row.line);
  std::string folded = FoldedKey(row.artist, row.title);
  if (row.media != kWishListLetter) {
    const size_t wish = MenuIndex(kWishListLetter);
    if (const auto wished = folded_[wish].find(folded); wished != folded_[wish].end()) {
      if (rules_.keep_wish) {
        plan_.kept_wish.Add(row);
        AddDetail(result.detail, "kept on the Wish List");
      } else {
        // Every copy goes: the wish is met.
        for (size_t i : wished->second) plan_.wish_gone[i] = true;
        plan_.wishes_gone += wished->second.size();
        folded_[wish].erase(wished);
        plan_.unwished.Add(row);
        AddDetail(result.detail, "taken off the Wish List");
      }
    }
    std::string others;
    for (size_t c = 0; c < folded_.size(); ++c) {
      if (c == m || kMenuOrder[c] == kWishListLetter || !folded_[c].contains(folded)) continue;
      if (!others.empty()) others += ", ";
      others += MediaPlural(kMenuOrder[c]);
    }
    if (!others.empty()) {
      plan_.elsewhere.Add(row, "also in " + others);
      AddDetail(result.detail, "also in " + others);
    }
    folded_[m][std::move(folded)];
  }
  return result;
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
  if (file.encoding == TextEncoding::kUtf16 || file.separator != ',') {
    out += "  read as ";
    out += file.encoding == TextEncoding::kUtf16 ? "UTF-16 text" : "UTF-8 text";
    if (file.separator == ';') out += ", values separated by semicolons";
    if (file.separator == '\t') out += ", values separated by tabs";
    out += '\n';
  }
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
  List(out, "New entries", plan.added_rows);
  List(out, "Already in the collection, skipped", plan.held);
  List(out, "Repeated in this file, skipped", plan.repeated);
  List(out, "Left out, their format names no media", plan.left_out);
  List(out, "Left out, an empty artist or title", plan.empty);
  List(out, "Taken off the Wish List, now in a collection", plan.unwished);
  List(out, "On the Wish List and now in a collection, kept there (--keep-wish)", plan.kept_wish);
  List(out, "Also in another collection, added all the same", plan.elsewhere);
  List(out, "Texts transliterated to code page 437", plan.transliterated);
  List(out, "Characters dropped, code page 437 cannot hold them", plan.dropped);
  List(out, "Texts cut to 30 (artist) or 45 (title) characters", plan.cut);
  List(out,
       "Not imported, the collection is full (" + std::to_string(context.max_entries) + " entries)",
       plan.full);
  if (context.dry_run) out += "Dry run: nothing was written.\n";
  return out;
}

ImportReport::ImportReport() : text_("line,media,artist,title,outcome,detail\r\n") {}

void ImportReport::Add(const ImportRow& row, const RowOutcome& outcome) {
  std::string utf8;
  text_ += std::to_string(row.line);
  text_ += ',';
  if (row.media != 0) text_ += MediaName(row.media);
  text_ += ',';
  AppendGlyphsAsUtf8(utf8, row.artist);
  AppendCsvField(text_, utf8);
  text_ += ',';
  utf8.clear();
  AppendGlyphsAsUtf8(utf8, row.title);
  AppendCsvField(text_, utf8);
  text_ += ',';
  AppendCsvField(text_, outcome.outcome);
  text_ += ',';
  AppendCsvField(text_, outcome.detail);
  text_ += "\r\n";
}

int ImportStatus(const ImportPlan& plan) {
  return plan.full.count == 0 ? 0 : 1;
}

}  // namespace pwk::exchange
