/*
 * Decides for each imported row whether it becomes a new entry, and builds the changed collection
 * files, the summary and the report from those decisions. The constructor indexes the held
 * entries, Take then judges the rows one at a time in file order, each against the held entries
 * and the rows added before it, and Changes comes last because it moves the built texts out. Two
 * hash tables share the work: exact_ finds the same texts within one collection, folded_ finds
 * texts with equal search keys in the other collections. Their slots hold places in the stored
 * texts, not copies.
 */
#include "exchange/import_plan.hpp"

#include "cp437/cp437_utf8.hpp"
#include "exchange/collection_bytes.hpp"
#include "exchange/entry_formats.hpp"
#include "exchange/media_names.hpp"
#include "exchange/text_search.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

std::string Rows(size_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

// A text of the summary: its glyphs, or "" for an empty one, so that the row still reads.
void AppendText(std::string& out, std::string_view cp437) {
  if (cp437.empty())
    out += "\"\"";
  else
    AppendGlyphsAsUtf8(out, cp437);
}

// An empty list prints nothing. The count covers all the rows but only the stored ones are named:
// 12 counted with 10 stored ends in "and 2 more".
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

// The count goes on after kNamed rows are stored, so a large import does not fill memory with its
// listing.
void RowList::Add(const ImportRow& row, std::string_view note) {
  ++count;
  if (first.size() < kNamed) first.push_back({row.line, row.artist, row.title, std::string(note)});
}

namespace {

// The top bit of a folded_ slot's value marks a wish already taken off; the bits below it hold the
// wish's index.
constexpr uint32_t kGone = 0x80000000u;
constexpr size_t kWish = 4;  // the wish list's place in kMenuOrder

// Held and new entries are stored in this same two-line form, so EntryAt can read a place in
// either.
void AppendEntry(std::string& store, std::string_view artist, std::string_view title) {
  store.append(artist);
  store += "\r\n";
  store.append(title);
  store += "\r\n";
}

// The collection's index is mixed in, so the same texts in two collections normally hash apart.
// The sum wraps at 32 bits, and Held still compares the collection and the texts, since hashes can
// collide.
uint32_t ExactHash(size_t m, std::string_view artist, std::string_view title) {
  return HashOf(artist, title) + static_cast<uint32_t>(m) * 0x9E3779B9u;
}

}  // namespace

ImportPlanner::ImportPlanner(const std::array<HeldFile, 5>& files, const PlanRules& rules)
    : rules_(rules) {
  static_assert(kMenuOrder[kWish] == kWishListLetter);
  // One flag for each held wish, under its index in the file's entries; Changes cuts out the
  // flagged ones.
  wish_gone_.assign(files[kWish].entries.size(), false);
  size_t own = 0;
  for (const HeldFile& file : files) own += file.entries.size();
  exact_.Reserve(own);
  folded_.Reserve(own);
  for (size_t m = 0; m < files.size(); ++m) {
    const std::vector<Entry>& entries = files[m].entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& entry = entries[i];
      // The place is taken before the append, when the size is still the offset at which this
      // entry will start. Stores 0 to 4 are the held entries and 5 to 9 the output texts, so store
      // % 5 is the collection for both.
      const uint64_t place = EntryTable::Place(m, own_[m].size());
      AppendEntry(own_[m], entry.artist, entry.title);
      // Value 0 marks an entry held before the import; a row added later carries its line number
      // instead.
      exact_.Insert(place, ExactHash(m, entry.artist, entry.title), 0);
      folded_.Insert(place, FoldedHash(entry.artist, entry.title), static_cast<uint32_t>(i));
    }
    count_[m] = entries.size();
    AddingPoint point = SplitForAdding(files[m].bytes);
    out_[m] = std::move(point.head);
    // The output starts as the file up to its adding point, and head_ remembers where the new
    // entries begin.
    head_[m] = out_[m].size();
    tail_[m] = point.tail;
  }
}

// Leaves both search keys in fold_artist_ and fold_title_ for SameFolded, so no other call may
// come between the two.
uint32_t ImportPlanner::FoldedHash(std::string_view artist, std::string_view title) {
  fold_artist_.clear();
  AppendSearchKey(fold_artist_, artist);
  fold_title_.clear();
  AppendSearchKey(fold_title_, title);
  // The lengths too: SameEntry's rule.
  return HashOf(fold_artist_, fold_title_) ^
         (static_cast<uint32_t>(artist.size()) << 8 | static_cast<uint32_t>(title.size()));
}

// Whether the stored entry folds to the texts last given to FoldedHash.
bool ImportPlanner::SameFolded(StoredEntry stored, std::string_view artist,
                               std::string_view title) {
  // Lengths are compared before any folding, which spares the work for most chance matches of the
  // hash and keeps texts of different length apart.
  if (stored.artist.size() != artist.size() || stored.title.size() != title.size()) return false;
  fold_other_.clear();
  AppendSearchKey(fold_other_, stored.artist);
  if (fold_other_ != fold_artist_) return false;
  fold_other_.clear();
  AppendSearchKey(fold_other_, stored.title);
  return fold_other_ == fold_title_;
}

// Sets line only when it returns true: 0 for an entry held before, else the line of the row that
// added it.
bool ImportPlanner::Held(size_t m, std::string_view artist, std::string_view title, uint32_t hash,
                         int& line) {
  bool found = false;
  exact_.ForEach(hash, [&](EntryTable::Slot& slot) {
    const size_t store = EntryTable::Store(slot.place);
    if (store % 5 != m) return false;
    const StoredEntry stored = EntryAt(StoreText(store), EntryTable::Offset(slot.place));
    if (stored.artist != artist || stored.title != title) return false;
    found = true;
    line = static_cast<int>(slot.value);
    return true;
  });
  return found;
}

// The order of the tests fixes the outcome: no media, empty, held, repeated, full, new. The text
// flags are listed first and do not stop a row, so one row can stand in several lists. Without an
// outcome, no detail text is built.
void ImportPlanner::Take(const ImportRow& row, RowOutcome* outcome) {
  RowOutcome ignored;
  RowOutcome& result = outcome != nullptr ? *outcome : ignored;
  const bool say = outcome != nullptr;
  result.outcome = {};
  result.detail.clear();
  if (row.transliterated) {
    plan_.transliterated.Add(row);
    if (say) AddDetail(result.detail, "transliterated");
  }
  if (row.dropped) {
    plan_.dropped.Add(row);
    if (say) AddDetail(result.detail, "characters dropped");
  }
  if (row.cut) {
    plan_.cut.Add(row);
    if (say) AddDetail(result.detail, "cut");
  }
  // Such a row belongs to no collection, so it must leave before MenuIndex and is missing from
  // plan_.rows.
  if (row.media == 0) {
    plan_.left_out.Add(row, row.format);
    result.outcome = "left out";
    if (say) AddDetail(result.detail, "its format names no media: " + row.format);
    return;
  }
  const size_t m = MenuIndex(row.media);
  ++plan_.rows[m];
  if (row.empty) {
    const std::string_view why = row.artist.empty() ? "no artist" : "no title";
    plan_.empty.Add(row, why);
    result.outcome = "left out";
    if (say) AddDetail(result.detail, why);
    return;
  }
  const std::string_view plural = MediaPlural(row.media);
  const uint32_t hash = ExactHash(m, row.artist, row.title);
  if (int line = 0; Held(m, row.artist, row.title, hash, line)) {
    if (line == 0) {
      plan_.held.Add(row, plural);
      result.outcome = "already in the collection";
      if (say) AddDetail(result.detail, plural);
      return;
    }
    if (!rules_.keep_repeats) {
      const std::string first = "as line " + std::to_string(line);
      plan_.repeated.Add(row, first);
      result.outcome = "repeated in the file";
      if (say) AddDetail(result.detail, first);
      return;
    }
  }
  // count_ covers held and added entries: with a limit of 1000 and 998 held, two new rows fit and
  // the third is listed as full. It returns here, so it takes no wish off the list.
  if (count_[m] >= static_cast<size_t>(rules_.max_entries)) {
    plan_.full.Add(row, plural);
    result.outcome = "collection full";
    if (say)
      AddDetail(result.detail,
                std::string(plural) + " holds " + std::to_string(rules_.max_entries));
    return;
  }
  ++count_[m];
  ++plan_.added[m];
  const uint64_t place = EntryTable::Place(5 + m, out_[m].size());
  AppendEntry(out_[m], row.artist, row.title);
  plan_.added_rows.Add(row, plural);
  result.outcome = "new";
  if (say) AddDetail(result.detail, plural);
  // With keep_repeats the row stays out of exact_, so a second copy is added too. Entries held
  // before the import are still skipped.
  if (!rules_.keep_repeats) exact_.Insert(place, hash, static_cast<uint32_t>(row.line));
  // A new wish meets no other wish and is not put in folded_, so later rows cannot take it off
  // again.
  if (row.media == kWishListLetter) return;
  const uint32_t folded = FoldedHash(row.artist, row.title);
  bool wished = false;
  std::array<bool, 5> elsewhere{};
  folded_.ForEach(folded, [&](EntryTable::Slot& slot) {
    const size_t store = EntryTable::Store(slot.place);
    const size_t media = store % 5;
    if (media == m) return false;
    // A wish already taken off is passed over, so a second row with the same texts, for another
    // collection, neither counts nor lists it again.
    if (media == kWish && (store != kWish || (slot.value & kGone) != 0)) return false;
    if (!SameFolded(EntryAt(StoreText(store), EntryTable::Offset(slot.place)), row.artist,
                    row.title))
      return false;
    if (media != kWish) {
      elsewhere[media] = true;
    } else if (!rules_.keep_wish) {
      // Every copy goes: the wish is met.
      wish_gone_[slot.value] = true;
      ++plan_.wishes_gone;
      // Marked only after slot.value has served as the index into wish_gone_, since the bit would
      // spoil that index.
      slot.value |= kGone;
      wished = true;
    } else {
      wished = true;
    }
    // False even after a match, so that further copies of the wish and the other collections are
    // looked at too.
    return false;
  });
  // Listed once per row, while wishes_gone counts copies: one row that meets two equal wishes adds
  // 1 here and 2 there.
  if (wished) {
    (rules_.keep_wish ? plan_.kept_wish : plan_.unwished).Add(row);
    if (say)
      AddDetail(result.detail,
                rules_.keep_wish ? "kept on the Wish List" : "taken off the Wish List");
  }
  std::string others;
  for (size_t c = 0; c < elsewhere.size(); ++c) {
    if (!elsewhere[c]) continue;
    if (!others.empty()) others += ", ";
    others += MediaPlural(kMenuOrder[c]);
  }
  if (!others.empty()) {
    plan_.elsewhere.Add(row, "also in " + others);
    if (say) AddDetail(result.detail, "also in " + others);
  }
  // Inserted after the search, so that later rows for other collections can report this one. The
  // value is 0 because only held wishes use it as an index.
  folded_.Insert(place, folded, 0);
}

// The files must be those given to the constructor, in the same order, as the wish flags and split
// points come from them. A collection with nothing added or removed is left out of the result.
std::vector<FileBytes> ImportPlanner::Changes(const std::array<HeldFile, 5>& files) {
  std::vector<FileBytes> changed;
  for (size_t m = 0; m < files.size(); ++m) {
    const bool unwished = m == kWish && plan_.wishes_gone > 0;
    if (plan_.added[m] == 0 && !unwished) continue;
    std::string bytes = std::move(out_[m]);
    if (unwished) {
      // The wishes cut out of the list as it was, then its new lines after what is left.
      const std::string_view added(bytes.data() + head_[m], bytes.size() - head_[m]);
      // The point's tail is a view into the kept bytes: they must outlive it.
      const std::string kept = WithoutEntries(files[m], wish_gone_);
      // Cutting wishes changes the text, so the adding point is found anew and the old head and
      // tail are not used.
      AddingPoint point = SplitForAdding(kept);
      std::string rest = std::move(point.head);
      rest.append(added);
      rest.append(point.tail);
      bytes = std::move(rest);
    } else {
      bytes.append(tail_[m]);
    }
    changed.push_back({files[m].path, std::move(bytes)});
  }
  return changed;
}

std::string ImportSummary(const ImportFile& file, const ImportPlan& plan,
                          const SummaryContext& context) {
  std::string out;
  out += context.dry_run ? "Would import from " : "Imported from ";
  out += context.file_name;
  if (file.kind == ImportKind::kDiscogs) out += " (a Discogs collection export)";
  if (file.kind == ImportKind::kDiscogsWantlist) {
    out += " (a Discogs wantlist export";
    // With --media the rows go to that collection, so the words about the Wish List are left out.
    if (context.options == nullptr || !context.options->media) out += ", into the Wish List";
    out += ")";
  }
  out += '\n';
  // Plain UTF-8 with commas is the ordinary case and gets no line.
  if (file.encoding == TextEncoding::kUtf16 || file.separator != ',') {
    out += "  read as ";
    out += file.encoding == TextEncoding::kUtf16 ? "UTF-16 text" : "UTF-8 text";
    if (file.separator == ';') out += ", values separated by semicolons";
    if (file.separator == '\t') out += ", values separated by tabs";
    out += '\n';
  }
  bool any = false;
  for (size_t m = 0; m < kMenuOrder.size(); ++m) {
    // Tests the rows read, not those added, so a collection whose rows were all skipped still
    // shows "0 new entries".
    if (plan.rows[m] == 0) continue;
    any = true;
    const size_t n = plan.added[m];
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

// One line for each row, in the header's column order. The media is blank for a row whose format
// named none. Texts and details go through AppendCsvField, as a detail such as a list of
// collections can hold commas.
void ImportReport::Add(const ImportRow& row, const RowOutcome& outcome) {
  std::string utf8;
  text_ += std::to_string(row.line);
  text_ += ',';
  if (row.media != 0) text_ += MediaName(row.media);
  text_ += ',';
  AppendGlyphsAsUtf8(utf8, row.artist);
  AppendCsvField(text_, utf8);
  text_ += ',';
  // AppendGlyphsAsUtf8 adds to what is there, so without this the title would start with the
  // artist.
  utf8.clear();
  AppendGlyphsAsUtf8(utf8, row.title);
  AppendCsvField(text_, utf8);
  text_ += ',';
  AppendCsvField(text_, outcome.outcome);
  text_ += ',';
  AppendCsvField(text_, outcome.detail);
  text_ += "\r\n";
}

// Only a full collection gives 1; rows that were held, repeated or left out still count as
// success.
int ImportStatus(const ImportPlan& plan) {
  return plan.full.count == 0 ? 0 : 1;
}

}  // namespace pwk::exchange
