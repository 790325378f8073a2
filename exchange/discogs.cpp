#include "exchange/discogs.hpp"

#include <array>

#include "exchange/ascii_case.hpp"

namespace pwk::exchange {

namespace {

struct Medium {
  std::string_view name;
  char media;  // 0: a medium the catalogue has no collection for
};

// The media names a Discogs Format begins with. Box Set and All Media wrap others and are
// passed over; the descriptions that follow a name (LP, Album, 7") are not names.
constexpr std::array<Medium, 45> kMedia = {{
    {"CD", 'D'},
    {"CDr", 'D'},
    {"SACD", 'D'},
    {"Cassette", 'C'},
    {"Vinyl", 'A'},
    {"Shellac", 'A'},
    {"Flexi-disc", 'A'},
    {"Lathe Cut", 'A'},
    {"Acetate", 'A'},
    {"8-Track Cartridge", '8'},
    {"Reel-To-Reel", 0},
    {"DAT", 0},
    {"DCC", 0},
    {"Minidisc", 0},
    {"MVD", 0},
    {"Microcassette", 0},
    {"4-Track Cartridge", 0},
    {"Cartridge", 0},
    {"Elcaset", 0},
    {"PlayTape", 0},
    {"RCA Tape Cartridge", 0},
    {"DC-International", 0},
    {"Wire Recording", 0},
    {"Pathé Disc", 0},
    {"Edison Disc", 0},
    {"Cylinder", 0},
    {"CDV", 0},
    {"Hybrid", 0},
    {"DVD", 0},
    {"DVDr", 0},
    {"HD DVD", 0},
    {"HD DVD-R", 0},
    {"Blu-ray", 0},
    {"Blu-ray-R", 0},
    {"Ultra HD Blu-ray", 0},
    {"UMD", 0},
    {"VHS", 0},
    {"Video8", 0},
    {"Betamax", 0},
    {"U-matic", 0},
    {"MiniDV", 0},
    {"Laserdisc", 0},
    {"Floppy Disk", 0},
    {"File", 0},
    {"Memory Stick", 0},
}};

constexpr std::array<std::string_view, 2> kWrappers = {"Box Set", "All Media"};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A Format item without its count of items in front: 2xCD is CD, 3xVinyl is Vinyl.
std::string_view WithoutCount(std::string_view word) {
  word = Trimmed(word);
  size_t digits = 0;
  while (digits < word.size() && IsDigit(word[digits])) ++digits;
  if (digits > 0 && digits < word.size() && (word[digits] == 'x' || word[digits] == 'X'))
    word.remove_prefix(digits + 1);
  return word;
}

}  // namespace

std::optional<char> MediaOfFormat(std::string_view format) {
  while (!format.empty()) {
    const size_t end = format.find_first_of(",+");
    const std::string_view word = WithoutCount(format.substr(0, end));
    bool wrapper = false;
    for (std::string_view name : kWrappers) wrapper = wrapper || SameIgnoringCase(word, name);
    if (!wrapper) {
      for (const Medium& medium : kMedia) {
        if (SameIgnoringCase(word, medium.name)) {
          if (medium.media == 0) return std::nullopt;
          return medium.media;
        }
      }
    }
    if (end == std::string_view::npos) break;
    format.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::string WithoutDisambiguation(std::string_view artist) {
  // " (N)" ends a name where the field ends or a joining word or sign follows it
  // ("Kate Bush (2), Peter Gabriel (3)", "Prince (2) And The Revolution").
  std::string out;
  out.reserve(artist.size());
  size_t at = 0;
  while (at < artist.size()) {
    if (artist[at] == ' ' && at + 3 < artist.size() && artist[at + 1] == '(' &&
        IsDigit(artist[at + 2]) && at > 0) {
      size_t close = at + 2;
      while (close < artist.size() && IsDigit(artist[close])) ++close;
      if (close < artist.size() && artist[close] == ')') {
        const bool name_ends = close + 1 == artist.size() || artist[close + 1] == ' ' ||
                               artist[close + 1] == ',' || artist[close + 1] == '/';
        if (name_ends) {
          at = close + 1;
          continue;
        }
      }
    }
    out += artist[at++];
  }
  return out;
}

}  // namespace pwk::exchange
