#pragma once
// The media types and the one currently selected.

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

struct SelectedMedia {
  char letter = 0;  // which row was bound: what the media is, whatever it is called
  std::string display_name;
  std::string file;  // DOS path; empty until a media key is pressed
};

// media := the table row of the letter.
void BindMedia(SelectedMedia& media, char letter);

}  // namespace pwk
