#pragma once
// The entries of a loaded collection whose artist or title holds a search key, found in
// one pass: every text's key goes into one buffer, each followed by a byte no key holds,
// and the buffer is searched whole, so memmem skips to the candidates.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/entry_store.hpp"

namespace pwk::exchange {

// Calls found with each matching slot (1 to count) in order. folded and ends are scratch
// space, reused from one file to the next. key is a QueryKey (text_search.hpp).
void ForEachMatch(const EntryStore& store, int count, std::string_view key, std::string& folded,
                  std::vector<size_t>& ends, const std::function<void(int)>& found);

}  // namespace pwk::exchange
