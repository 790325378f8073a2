/*
 * Loads a collection with a stamp of its file, then uses that stamp at each save to choose between
 * two ways of writing. If the stamp still matches, the store's own slots are written out; if not,
 * the file is read again into a second store, the one change is applied there, and that store
 * replaces the screen's. Entries have no key, so they are recognised by their text and their rank
 * among equal ones.
 */
#include "collections/edit_session.hpp"

namespace pwk {

namespace {

bool Holds(const EntryStore& store, int slot, std::string_view artist, std::string_view title) {
  return store.Artist(slot) == artist && store.Title(slot) == title;
}

// Slots before `slot` that hold the entry: the same number stand before it in the file.
int EqualBefore(const EntryStore& store, int slot, std::string_view artist,
                std::string_view title) {
  int equal = 0;
  // Each match adds 1: with A, B, A in slots 1 to 3, slot 3 gives 1, so the caller looks for
  // occurrence 2.
  for (int i = 1; i < slot; ++i) equal += Holds(store, i, artist, title);
  return equal;
}

Entry EntryAt(const EntryStore& store, int slot) {
  return Entry{std::string(store.Artist(slot)), std::string(store.Title(slot))};
}

// Where a deleted entry goes back in the file as it is now (disk, count entries).
int PlaceOfDeleted(const EntryStore& store, int slot, const EntryStore& disk, int count) {
  if (slot == 1) return 1;
  const std::string_view artist = store.Artist(slot - 1);
  const std::string_view title = store.Title(slot - 1);
  const int before =
      FindEntry(disk, count, artist, title, 1 + EqualBefore(store, slot - 1, artist, title));
  // With the predecessor found at slot 5 the entry goes to 6; with it gone from a file of 7
  // entries, to 8.
  return before == 0 ? count + 1 : before + 1;
}

}  // namespace

int FindEntry(const EntryStore& store, int count, std::string_view artist, std::string_view title,
              int nth) {
  // nth drops only on a match, because && skips the decrement for other slots.
  for (int slot = 1; slot <= count; ++slot)
    if (Holds(store, slot, artist, title) && --nth == 0) return slot;
  return 0;
}

EditedFile LoadForEdit(EntryStore& store, const std::string& host_path) {
  host::DataLock lock(host::DirectoryOf(host_path), host::DataLock::Mode::kShared);
  EditedFile file;
  file.path = host_path;
  store.Clear({});
  file.count = store.Load(host_path);
  // Taken under the same lock as the load, so the stamp belongs to the contents just read.
  file.stamp = host::StampOf(host_path);
  return file;
}

void ChooseEntry(const EntryStore& store, EditedFile& file, int slot) {
  file.slot = slot;
  file.on_file = true;
  file.filed = EntryAt(store, slot);
}

EditSave SaveEdit(EntryStore& store, EditedFile& file, bool leave_out) {
  using Kind = SlotChange::Kind;
  host::DataLock lock(host::DirectoryOf(file.path));
  // A copy, since it is still needed after the store's contents are swapped away below.
  const Entry mine = EntryAt(store, file.slot);
  const host::FileStamp now = host::StampOf(file.path);
  if (now.exists && now == file.stamp) {
    SlotChange change;
    if (leave_out) change = {Kind::kLeaveOut, file.slot, {}, {}};
    file.stamp = WriteSlots(file.path, store, file.count, change);
    file.on_file = !leave_out;
    if (!leave_out) file.filed = mine;
    return EditSave::kSaved;
  }

  // Changed by another program: the file as it is now, with this screen's one change.
  EntryStore disk;
  const int count = disk.Load(file.path);
  int slot;
  if (file.on_file) {
    const Entry& filed = file.filed;
    slot = FindEntry(disk, count, filed.artist, filed.title,
                     1 + EqualBefore(store, file.slot, filed.artist, filed.title));
    if (slot == 0) return EditSave::kRefused;
    if (leave_out)
      file.stamp = WriteSlots(file.path, disk, count, {Kind::kLeaveOut, slot, {}, {}});
    else
      file.stamp =
          WriteSlots(file.path, disk, count, {Kind::kReplace, slot, mine.artist, mine.title});
    // Done for a delete too: the file lacks the entry, but memory keeps it at this slot so that a
    // later S can put it back.
    disk.SetArtist(slot, mine.artist);
    disk.SetTitle(slot, mine.title);
    file.count = count;
  } else {
    slot = PlaceOfDeleted(store, file.slot, disk, count);
    // A second D finds the entry gone already: the file stays as it is.
    if (leave_out)
      file.stamp = now;
    else
      file.stamp =
          WriteSlots(file.path, disk, count, {Kind::kInsert, slot, mine.artist, mine.title});
    disk.Insert(slot, count, mine.artist, mine.title);
    file.count = count + 1;
  }
  store.Swap(disk);
  file.slot = slot;
  file.on_file = !leave_out;
  if (!leave_out) file.filed = mine;
  return EditSave::kSaved;
}

}  // namespace pwk
