#pragma once
// The figures a collector asks for, gathered entry by entry: counts, the artists with the
// most entries, artists in several collections, duplicates and first letters; as an
// aligned table or as JSON.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Artists and titles compared as find compares them.
class StatsBuilder {
 public:
  void Add(char media, std::string_view artist, std::string_view title);
  CollectionStats Finish(size_t top) const;

 private:
  struct Held {
    std::string artist;
    std::string title;
    int64_t times = 0;
  };
  std::array<int64_t, 5> counts_{};
  std::array<int64_t, kLetterGroups> letters_{};
  std::unordered_map<std::string, ArtistFigures> artists_;        // by the artist's key
  std::array<std::unordered_map<std::string, Held>, 5> entries_;  // by artist and title
  std::string key_;
};

struct StatsLook {
  bool bars = false;   // bars of block characters beside the counts
  size_t listed = 10;  // rows of the long lists in the text form
};
std::string StatsText(const CollectionStats& stats, const StatsLook& look);
std::string StatsJson(const CollectionStats& stats);

}  // namespace pwk::exchange
