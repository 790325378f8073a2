#pragma once
// The edit screen's saves when other programs may change the same collection file: what
// the screen knows of its file, and how its one change reaches the file as it is now.

#include <string>
#include <string_view>

#include "host/data_lock.hpp"
#include "store/entry_store.hpp"

namespace pwk {

// The file as the screen loaded or last wrote it, and the entry the screen works on.
// The store's slots 1..count mirror that file, and slot holds the entry as edited in
// memory; once deleted (on_file false) the file lacks it, and slots 1..count are the
// file's entries with the entry put back at slot.
struct EditedFile {
  std::string path;  // host path
  host::FileStamp stamp;
  int count = 0;
  int slot = 0;
  bool on_file = true;
  Entry filed;  // the entry as the file holds it, while on_file
};

// Empties the store and loads the file into it, under the data directory's shared lock,
// so that no change of another program is seen half made. The entry is chosen later.
EditedFile LoadForEdit(EntryStore& store, const std::string& host_path);
// The screen works on this slot of the store from now on.
void ChooseEntry(const EntryStore& store, EditedFile& file, int slot);

enum class EditSave { kSaved, kRefused };
// The screen's S (leave_out false) or D (true), under the data directory's lock. Where
// the file is as the screen knows it, slots 1..count are written, without the entry for
// D, as a rewrite always did. Where another program changed it since, the screen's one
// change is made to the file as it is now: the entry is found there as the same
// occurrence of its filed text (the first, unless equal entries stand before it) and
// replaced by the edited one, or left out; a deleted entry written back goes after the
// entry that stood before it (at the start when it was first, at the end when that one
// is gone). Refused, with nothing written, when the entry is no longer in the file. After
// a save the store mirrors the file as written.
EditSave SaveEdit(EntryStore& store, EditedFile& file, bool leave_out);

// The nth slot (from 1) among 1..count that holds exactly this entry; 0 when none.
int FindEntry(const EntryStore& store, int count, std::string_view artist, std::string_view title,
              int nth = 1);

}  // namespace pwk
