#pragma once
// The media types: the four collections and the wish list.

#include <array>
#include <string>
#include <string_view>

namespace pwk {

struct MediaType {
  char letter;                    // the main menu's key
  std::string_view file;          // DOS path on the current drive
  std::string_view display_name;  // singular: screens add "s" and other words
};

inline constexpr std::array<MediaType, 5> kMediaTypes = {{
    {'D', "\\PWK\\CDDATA.DAT", "Compact Disc"},
    {'C', "\\PWK\\CTDATA.DAT", "Cassette Tape"},
    {'A', "\\PWK\\ALDATA.DAT", "Album"},
    {'8', "\\PWK\\ETDATA.DAT", "8-Track Tape"},
    {'W', "\\PWK\\WISHFILE.DAT", "Wish List"},
}};
inline constexpr std::string_view kWishListFile = "\\PWK\\WISHFILE.DAT";
inline constexpr char kWishListLetter = 'W';

// The four collections proper, in the graph's order.
inline constexpr std::array<char, 4> kCollectionLetters = {'D', 'C', 'A', '8'};

const MediaType& MediaByLetter(char letter);

}  // namespace pwk
