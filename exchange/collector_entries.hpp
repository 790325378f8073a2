#pragma once
// What add, own, move and remove share: texts from the command line as data entry keeps
// them, artists and titles compared as find compares them, a data file read under the
// lock, and one entry picked out of it by a text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/catalogue_files.hpp"
#include "exchange/command_io.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

// The form an artist or title is compared in: case and accents folded as find folds them.
std::string MatchKey(std::string_view cp437);
// Whether the text holds a key made by MatchKey.
bool HoldsKey(std::string_view cp437, std::string_view key);
// Whether two entries are the same artist and title, compared as find compares.
bool SameEntry(const Entry& a, const Entry& b);

// A text given on the command line as data entry keeps it: code page 437 with the typing
// transliteration, a to z upper-cased, cut to the field's width.
struct TypedText {
  std::string bytes;
  bool cut = false;
  bool transliterated = false;
  std::string problem;  // set when it cannot be taken: not UTF-8, empty
};
TypedText EntryText(std::string_view utf8, size_t width, std::string_view what);
// A text to look for, as a key HoldsKey takes; nullopt when it is not UTF-8 or empty, and
// then one line for the subcommand `name` on the error output.
std::optional<std::string> QueryOf(std::string_view utf8, std::string_view name,
                                   const CommandContext& context);
// The key of a text that nothing can match: no text of a data file holds a 13.
inline constexpr std::string_view kMatchesNothing = "\r";

inline constexpr std::string_view kDryRunNote = "Dry run: nothing was written.\n";

// A collection file as read under the data directory's lock.
struct HeldFile {
  char media = 0;
  std::string path;
  std::string bytes;
  std::vector<Entry> entries;
};
HeldFile ReadHeld(const DataDirectory& directory, char media);

// The file's bytes without its entry at index: the two lines cut out, every other byte
// kept as it was.
std::string WithoutEntry(const HeldFile& file, size_t index);
// The same for every entry whose index is marked in gone (one mark an entry).
std::string WithoutEntries(const HeldFile& file, const std::vector<bool>& gone);
// The file's bytes with one entry after its own.
std::string WithEntry(const HeldFile& file, const Entry& entry);
// The first entry of the file that is the same artist and title as this one.
std::optional<size_t> FindSame(const HeldFile& file, const Entry& entry);

// The entries a text names: those whose artist, title or "artist - title" is the text,
// else those that hold it. Several entries of the same artist and title count as one
// (the first is picked).
struct Picked {
  std::vector<size_t> matches;  // indexes, in file order, one per distinct entry
  bool exact = false;
};
Picked PickEntries(const std::vector<Entry>& entries, std::string_view key);

// The one entry of the file that the text (UTF-8, its key made by SearchKey) names; else
// nullopt, and `out` says that none or several match, listing those.
std::optional<size_t> PickOne(const HeldFile& file, std::string_view key, std::string_view text,
                              std::string& out);

// A media's entries spoken of in a sentence: "Compact Discs", "the Wish List".
std::string Spoken(char media);
// "ARTIST - TITLE" in UTF-8.
std::string EntryUtf8(const Entry& entry);
// Rows of cells as columns two blanks apart, each as wide as its widest cell, every line
// indented by `indent`; the cells are UTF-8 of one glyph per code page 437 byte.
std::string AlignedRows(const std::vector<std::vector<std::string>>& rows, size_t indent);
// The width in glyphs of UTF-8 text.
size_t GlyphWidth(std::string_view utf8);
// Each column's width in glyphs: that of its widest cell (rows may have fewer cells).
std::vector<size_t> ColumnWidths(const std::vector<std::vector<std::string>>& rows);

}  // namespace pwk::exchange
