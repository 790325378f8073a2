/*
 * Builds the figures of the stats command and lays them out as text or JSON. Entries are added one
 * at a time: each is folded into a search key, and two hash indexes over the keys find the artist
 * and the entry met before, so spellings with the same key are counted together. Finish then
 * picks, sorts and copies the results, which StatsText and StatsJson format. The texts given to
 * Add must stay in place until Finish has run, as the builder keeps views of them.
 */
#include "exchange/stats.hpp"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "cp437/cp437_utf8.hpp"
#include "exchange/collector_entries.hpp"
#include "exchange/media_names.hpp"
#include "exchange/text_search.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

// Places 0 to 3 are the four collections, so a loop that stops at kWish leaves the wish list out.
constexpr size_t kWish = 4;  // the wish list's place in kMenuOrder
constexpr size_t kBarWidth = 40;

std::string LetterName(size_t group) {
  return group < 26 ? std::string(1, static_cast<char>('A' + group)) : "other";
}

// Takes an artist's search key, not the text itself, and gives 0 to 25 for A to Z. An empty key or
// another first character falls in group 26, which LetterName calls "other".
size_t LetterGroup(std::string_view key) {
  if (!key.empty() && key[0] >= 'A' && key[0] <= 'Z') return static_cast<size_t>(key[0] - 'A');
  return 26;
}

// A bar of block characters, in eighths, for value out of most.
std::string Bar(int64_t value, int64_t most) {
  static constexpr const char* kEighths[] = {"",       "\u258F", "\u258E", "\u258D",
                                             "\u258C", "\u258B", "\u258A", "\u2589"};
  if (most <= 0 || value <= 0) return "";
  // At least one eighth, so a small value still shows: 1 of 1000 gives 320 / 1000 = 0, raised to
  // 1. For 5 of 12, 1600 / 12 = 133 eighths: 16 full blocks and a last one of 5 eighths.
  const int64_t eighths = std::max<int64_t>(1, value * int64_t{kBarWidth} * 8 / most);
  std::string bar;
  for (int64_t i = 0; i < eighths / 8; ++i) bar += "\u2588";
  bar += kEighths[eighths % 8];
  return bar;
}

// Columns two blanks apart, each aligned as `align` says: 'l' left, else right (and right
// past its end).
std::string Table(const std::vector<std::vector<std::string>>& rows, std::string_view align) {
  const std::vector<size_t> widths = ColumnWidths(rows);
  std::string out;
  for (const auto& row : rows) {
    std::string line = "  ";
    for (size_t c = 0; c < row.size(); ++c) {
      // Padded by glyphs rather than bytes, since a UTF-8 letter or block can take several bytes
      // for one column.
      const std::string pad(widths[c] - GlyphWidth(row[c]), ' ');
      line += c < align.size() && align[c] == 'l' ? row[c] + pad : pad + row[c];
      line += "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// An entry's keys into key: its media's place as one byte, the artist's key, a 13 (no
// text holds one) and the title's key. Returns the artist's key, a view into key.
std::string_view WriteEntryKey(std::string& key, size_t media, std::string_view artist,
                               std::string_view title) {
  // Room for two key bytes per byte of text, the media byte and the 13: texts of 4 and 8 bytes get
  // 26. The second resize cuts the key to what was written. The view returned lasts only until key
  // is changed again.
  key.resize(2 * (artist.size() + title.size()) + 2);
  char* const begin = key.data();
  *begin = static_cast<char>(media);
  char* to = WriteSearchKey(begin + 1, artist);
  const auto artist_size = static_cast<size_t>(to - begin - 1);
  *to++ = '\r';
  to = WriteSearchKey(to, title);
  key.resize(static_cast<size_t>(to - begin));
  return std::string_view(key).substr(1, artist_size);
}

std::string More(size_t shown, size_t all) {
  if (all <= shown) return "";
  return "  ... and " + std::to_string(all - shown) + " more (--format json lists them all)\n";
}

}  // namespace

void StatsBuilder::Reserve(size_t entries) {
  artists_.reserve(entries);
  artist_index_.Reserve(entries);
  entries_.reserve(entries);
  entry_index_.Reserve(entries);
}

// Counts the entry for its media, then for its artist, then for itself. A wish list entry counts
// in the artist's per_media but not in owned or the letters.
void StatsBuilder::Add(char media, std::string_view artist, std::string_view title) {
  const size_t m = MenuIndex(media);
  ++counts_[m];
  const std::string_view artist_key = WriteEntryKey(key_, m, artist, title);
  const bool owned = m != kWish;
  if (owned) ++letters_[LetterGroup(artist_key)];
  const std::hash<std::string_view> hash;
  const auto [a, new_artist] = artist_index_.FindOrAdd(
      hash(artist_key), [&](uint32_t place) { return ArtistKey(artists_[place]) == artist_key; });
  if (new_artist) {
    // The first spelling met is the one shown later. The key is kept as an offset and a length
    // because artist_keys_ may move its memory as it grows. The push must come before artists_[a]
    // is read.
    artists_.push_back({artist, artist_keys_.size(), artist_key.size(), {}, 0});
    artist_keys_ += artist_key;
  }
  ArtistTally& tally = artists_[a];
  ++tally.per_media[m];
  if (owned) ++tally.owned;
  // The entry met before is folded again only when its hash is the same: nearly always a
  // duplicate indeed.
  const auto [e, new_entry] = entry_index_.FindOrAdd(hash(key_), [&](uint32_t place) {
    const EntryTally& before = entries_[place];
    // Folded into other_key_, as key_ holds the key being looked for and artist_key is a view into
    // it.
    WriteEntryKey(other_key_, before.media, before.artist, before.title);
    return other_key_ == key_;
  });
  // The media is part of the key, so the same artist and title on cd and on tape make two entries,
  // not a duplicate. A new one starts at 0 and is raised to 1 below.
  if (new_entry) entries_.push_back({artist, title, m, 0});
  ++entries_[e].times;
}

CollectionStats StatsBuilder::Finish(size_t top) const {
  CollectionStats stats;
  stats.counts = counts_;
  stats.letters = letters_;
  const auto figures = [](const ArtistTally& tally) {
    return ArtistFigures{std::string(tally.artist), tally.per_media, tally.owned};
  };
  std::vector<const ArtistTally*> owned;
  std::vector<const ArtistTally*> several;
  for (const ArtistTally& tally : artists_) {
    // An artist on the wish list alone is in neither ranking.
    if (tally.owned == 0) continue;
    owned.push_back(&tally);
    int collections = 0;
    for (size_t m = 0; m < kWish; ++m) collections += tally.per_media[m] > 0;
    if (collections > 1) several.push_back(&tally);
  }
  const auto by_key = [this](const ArtistTally* a, const ArtistTally* b) {
    return ArtistKey(*a) < ArtistKey(*b);
  };
  const auto most = [&](const ArtistTally* a, const ArtistTally* b) {
    return a->owned != b->owned ? a->owned > b->owned : by_key(a, b);
  };
  const size_t shown = std::min(top, owned.size());
  // Only the first places, as many as are shown, are put in order; equal counts go by key, so the
  // result does not depend on the order of adding.
  std::partial_sort(owned.begin(), owned.begin() + static_cast<long>(shown), owned.end(), most);
  for (size_t i = 0; i < shown; ++i) stats.top.push_back(figures(*owned[i]));
  std::sort(several.begin(), several.end(), by_key);
  for (const ArtistTally* tally : several) stats.in_several.push_back(figures(*tally));
  // By media, then by the keys of artist and title: the order the entry keys sort in.
  std::vector<std::pair<std::string, const EntryTally*>> twice;
  for (const EntryTally& held : entries_) {
    if (held.times < 2) continue;
    std::string key;
    WriteEntryKey(key, held.media, held.artist, held.title);
    twice.emplace_back(std::move(key), &held);
  }
  std::sort(twice.begin(), twice.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, held] : twice)
    stats.duplicates.push_back({kMenuOrder[held->media], std::string(held->artist),
                                std::string(held->title), held->times});
  return stats;
}

std::string StatsText(const CollectionStats& stats, const StatsLook& look) {
  std::string out = "Entries\n";
  std::vector<std::vector<std::string>> rows;
  // The longest bar belongs to the largest of the five counts, wish list included.
  const int64_t most_count = *std::max_element(stats.counts.begin(), stats.counts.end());
  for (size_t m = 0; m < kMenuOrder.size(); ++m) {
    rows.push_back({std::string(MediaPlural(kMenuOrder[m])), std::to_string(stats.counts[m])});
    if (look.bars) rows.back().push_back(Bar(stats.counts[m], most_count));
  }
  out += Table(rows, "lrl");

  out += "\nArtists with the most entries in the four collections\n";
  if (stats.top.empty()) {
    out += "  none\n";
  } else {
    rows = {{"artist", "cd", "tape", "8track", "album", "all", "wish"}};
    for (const ArtistFigures& artist : stats.top) {
      std::vector<std::string> row = {GlyphsAsUtf8(artist.artist)};
      for (size_t m = 0; m < kWish; ++m) row.push_back(std::to_string(artist.per_media[m]));
      row.push_back(std::to_string(artist.owned));
      row.push_back(std::to_string(artist.per_media[kWish]));
      rows.push_back(std::move(row));
    }
    // Only the first column is named in the alignment; the figures past it go right.
    out += Table(rows, "l");
  }

  out += "\nArtists in more than one collection\n";
  if (stats.in_several.empty()) out += "  none\n";
  rows.clear();
  // The list is cut at look.listed and More tells how many were left: 25 artists with 10 listed
  // end in "and 15 more".
  for (size_t i = 0; i < stats.in_several.size() && i < look.listed; ++i) {
    const ArtistFigures& artist = stats.in_several[i];
    std::string media;
    for (size_t m = 0; m < kWish; ++m) {
      if (artist.per_media[m] == 0) continue;
      media += media.empty() ? "" : ", ";
      media += MediaName(kMenuOrder[m]);
    }
    rows.push_back({GlyphsAsUtf8(artist.artist), media});
  }
  out += Table(rows, "ll") + More(look.listed, stats.in_several.size());

  out += "\nDuplicates: the same artist and title more than once in one file\n";
  if (stats.duplicates.empty()) out += "  none\n";
  rows.clear();
  for (size_t i = 0; i < stats.duplicates.size() && i < look.listed; ++i) {
    const Duplicate& twice = stats.duplicates[i];
    rows.push_back({std::string(MediaName(twice.media)), EntryUtf8({twice.artist, twice.title}),
                    std::to_string(twice.times) + " times"});
  }
  out += Table(rows, "llr") + More(look.listed, stats.duplicates.size());

  out += "\nEntries per first letter of the artist, in the four collections\n";
  rows.clear();
  const int64_t most_letter = *std::max_element(stats.letters.begin(), stats.letters.end());
  for (size_t group = 0; group < kLetterGroups; ++group) {
    if (stats.letters[group] == 0) continue;
    rows.push_back({LetterName(group), std::to_string(stats.letters[group])});
    if (look.bars) rows.back().push_back(Bar(stats.letters[group], most_letter));
  }
  if (rows.empty()) out += "  none\n";
  out += Table(rows, "lrl");
  return out;
}

// The ordered type keeps the keys in the order they are set. Texts go through GlyphsAsUtf8 first,
// because dump throws on bytes that are not UTF-8. Unlike the text form, the duplicates and the
// artists in several collections are given whole; top_artists holds what Finish picked.
std::string StatsJson(const CollectionStats& stats) {
  using Json = nlohmann::ordered_json;
  auto per_media = [](Json& object, const std::array<int64_t, 5>& counts) {
    for (size_t m = 0; m < kMenuOrder.size(); ++m)
      object[std::string(MediaName(kMenuOrder[m]))] = counts[m];
  };
  Json json;
  per_media(json["entries"], stats.counts);
  json["top_artists"] = Json::array();
  for (const ArtistFigures& artist : stats.top) {
    Json row;
    row["artist"] = GlyphsAsUtf8(artist.artist);
    per_media(row, artist.per_media);
    row["owned"] = artist.owned;
    json["top_artists"].push_back(std::move(row));
  }
  json["in_several_collections"] = Json::array();
  for (const ArtistFigures& artist : stats.in_several) {
    Json row;
    row["artist"] = GlyphsAsUtf8(artist.artist);
    row["media"] = Json::array();
    for (size_t m = 0; m < kWish; ++m)
      if (artist.per_media[m] > 0) row["media"].push_back(MediaName(kMenuOrder[m]));
    json["in_several_collections"].push_back(std::move(row));
  }
  json["duplicates"] = Json::array();
  for (const Duplicate& twice : stats.duplicates)
    json["duplicates"].push_back({{"media", MediaName(twice.media)},
                                  {"artist", GlyphsAsUtf8(twice.artist)},
                                  {"title", GlyphsAsUtf8(twice.title)},
                                  {"times", twice.times}});
  Json& letters = json["first_letters"];
  letters = Json::object();
  // Groups with no entries are written too, as 0, so the object has the same keys whatever the
  // data.
  for (size_t group = 0; group < kLetterGroups; ++group)
    letters[LetterName(group)] = stats.letters[group];
  return json.dump(2) + "\n";
}

}  // namespace pwk::exchange
