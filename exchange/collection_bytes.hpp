#pragma once
// A collection file's bytes as the reading rules see them, and new entries added to them.

#include <string>
#include <string_view>
#include <vector>

#include "store/entry_store.hpp"

namespace pwk::exchange {

// The data: the bytes before the first 26.
std::string_view CollectionData(std::string_view bytes);

// Lines of the data by the reading rules: a line ends at 13 (a 10 directly after it
// belongs to that line end); a last line without its 13 counts when it holds anything.
struct DataLine {
  size_t start = 0;
  size_t length = 0;      // the text, without its line end
  bool cr_alone = false;  // ended by a 13 without a 10 after it
  bool has_end = true;    // false for a last line without its 13
};
std::vector<DataLine> CollectionLines(std::string_view data);

// As data entry's save sees it: no bytes, or one empty line and nothing else.
bool HoldsNothing(std::string_view bytes);

// The file's bytes with the entries after its own, as the data entry screen would add
// them one by one: its bytes kept as they are, a last line without its line end ended, a
// last entry without its title line given an empty one, and a file that holds nothing
// made anew. New lines go where the data ends, before a 26 and whatever follows it.
std::string WithEntriesAdded(std::string_view bytes, const std::vector<Entry>& entries);

// The same in two parts, for a caller that writes the new lines itself: the bytes that
// come before the new lines (the data, its last line ended, a missing title line given),
// and those that come after (a 26 and whatever follows it: a view into bytes).
struct AddingPoint {
  std::string head;
  std::string_view tail;
};
AddingPoint SplitForAdding(std::string_view bytes);
// The tail views the bytes given: a temporary would leave it dangling.
AddingPoint SplitForAdding(std::string&& bytes) = delete;

}  // namespace pwk::exchange
