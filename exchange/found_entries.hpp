#pragma once
// The five data files loaded side by side, entries found across them (each pointing into
// its file's store), and those written as aligned columns.

#include <array>
#include <cstddef>
#include <vector>

#include "exchange/catalogue_files.hpp"
#include "exchange/command_io.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

// The media's place in kMenuOrder and the slot in that media's store.
struct FoundEntry {
  size_t media;
  int slot;
};

// One store for each media of kMenuOrder.
using MenuStores = std::array<EntryStore, 5>;
// Each media's file loaded into its store, mapped, not read in: texts found point into the
// files' bytes, nothing is copied. The counts, by place in kMenuOrder.
std::array<int, 5> LoadMenuStores(const DataDirectory& directory, MenuStores& stores);

// Lines of "media  artist  title" (or "artist  title" without the media), each column as
// wide as its widest text (one glyph a code page 437 byte), indented by `indent`, without
// blanks at the end. Written in large pieces, so many entries take no more memory than a
// few.
struct Columns {
  size_t indent = 0;
  bool media = true;
};
void WriteAlignedEntries(const MenuStores& stores, const std::vector<FoundEntry>& found,
                         Columns columns, Output& output);

}  // namespace pwk::exchange
