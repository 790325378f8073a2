#pragma once
// The entries of a loaded collection whose artist or title holds a search key, with case
// and accents folded (text_search.hpp). Where every byte of the data has a key of one
// byte, the file's bytes are searched as they are; else every text's key goes into one
// buffer, searched whole.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/entry_store.hpp"

namespace pwk::exchange {

// Space a search reuses from one file to the next.
struct SearchScratch {
  std::string folded;
  std::vector<size_t> ends;
};

// Calls found with each matching slot (1 to count) in order. The store was loaded with
// its file's bytes (LoadedBytes); key is a QueryKey, which holds no control byte.
void ForEachMatch(const EntryStore& store, int count, std::string_view key, SearchScratch& scratch,
                  const std::function<void(int)>& found);

}  // namespace pwk::exchange
