#pragma once
// The figures a collector asks for, gathered entry by entry: counts, the artists with the
// most entries, artists in several collections, duplicates and first letters; as an
// aligned table or as JSON.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/hash_index.hpp"

namespace pwk::exchange {

struct ArtistFigures {
  std::string artist;                  // code page 437, as first met
  std::array<int64_t, 5> per_media{};  // by the media's place in kMenuOrder
  int64_t owned = 0;                   // in the four collections
};

struct Duplicate {
  char media = 0;
  std::string artist;
  std::string title;
  int64_t times = 0;
};

// "A" to "Z", and "other" for an artist that begins with anything else.
inline constexpr size_t kLetterGroups = 27;

struct CollectionStats {
  std::array<int64_t, 5> counts{};               // by place in kMenuOrder
  std::vector<ArtistFigures> top;                // most owned first
  std::vector<ArtistFigures> in_several;         // owned in two collections or more, by artist
  std::vector<Duplicate> duplicates;             // by media, then artist and title
  std::array<int64_t, kLetterGroups> letters{};  // of the four collections
};

// Artists and titles compared as find compares them. Each text is folded once into a
// reused buffer and counted in an open-addressing index; only the artists' keys are kept,
// so a large file costs no allocation an entry.
class StatsBuilder {
 public:
  // Room for this many entries in all, so the indexes need not grow on the way.
  void Reserve(size_t entries);
  // The texts are viewed, not copied: they must stay as they are until Finish.
  void Add(char media, std::string_view artist, std::string_view title);
  CollectionStats Finish(size_t top) const;

 private:
  struct ArtistTally {
    std::string_view artist;  // as first met
    size_t key_at = 0;        // its key in artist_keys_
    size_t key_size = 0;
    std::array<int64_t, 5> per_media{};
    int64_t owned = 0;
  };
  struct EntryTally {
    std::string_view artist;  // as first met
    std::string_view title;
    size_t media = 0;  // place in kMenuOrder
    int64_t times = 0;
  };
  std::string_view ArtistKey(const ArtistTally& tally) const {
    return std::string_view(artist_keys_).substr(tally.key_at, tally.key_size);
  }

  std::array<int64_t, 5> counts_{};
  std::array<int64_t, kLetterGroups> letters_{};
  std::string artist_keys_;  // every artist's key, one after the other
  std::vector<ArtistTally> artists_;
  HashIndex artist_index_;
  std::vector<EntryTally> entries_;
  HashIndex entry_index_;  // by media, artist and title
  std::string key_;        // the entry's keys: the artist's, a 13, the title's
  std::string other_key_;  // the same for an entry met before
};

struct StatsLook {
  bool bars = false;   // bars of block characters beside the counts
  size_t listed = 10;  // rows of the long lists in the text form
};
std::string StatsText(const CollectionStats& stats, const StatsLook& look);
std::string StatsJson(const CollectionStats& stats);

}  // namespace pwk::exchange
