#pragma once
// The order of the collection view: by the artist's first character, then its second,
// each from blank (32) to Z (90), file order within a key; then the entries that this
// leaves out (a character below 32 or above 90 in either place), by the same two
// characters as bytes 0 to 255, file order within a key.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "store/entry_store.hpp"

namespace pwk {

inline constexpr int kViewFirstCode = 32;
inline constexpr int kViewLastCode = 90;
inline constexpr int kViewCodes = kViewLastCode - kViewFirstCode + 1;  // 59

// Hands out slots 1..count of the store in the view's order, with the end of each first
// character's group between them: each of the 59 groups of the scan over 32..90, listed
// or not, then each group of the entries it leaves out that holds any.
//
// The first page needs only the entries of the smallest keys. Watching the load, the
// order keeps the entries of the smallest keys (of every key, for a collection of the
// usual size) and counts the others, so the first page costs no pass of its own; later
// keys are found a batch at a time, each batch by one pass over the entries. No list of
// every entry of a large collection is made.
class ViewOrder : public LoadWatcher {
 public:
  static constexpr int kGroupDone = 0;
  static constexpr int kListed = -1;

  // The store must not change while the order is in use.
  explicit ViewOrder(const EntryStore& store);
  // Takes slots first..last of a load into the store, as they are filled.
  void Loaded(int first, int last, const uint16_t* leads) override;
  // Slots 1..count are to be listed; those not seen loaded are looked at now.
  void Start(int count);
  // The next slot to list, kGroupDone at the end of a group, or kListed once all are.
  int Next();

 private:
  static constexpr int kRanks = 256 * 256;
  using Ranked = std::pair<uint16_t, int>;  // a key's rank in listing order, a slot

  uint16_t RankOf(int slot) const;
  void Count(int first, int last, const uint16_t* leads);
  // Keeps fewer entries once too many are kept: only those of the smallest keys.
  void Trim();
  int NextPresent(int rank) const;
  bool InBatch(int rank) const;
  // The first key from rank on that has entries, or kRanks.
  int NextRankFrom(int rank) const;
  // The notices owed once the key done is listed and next is the key to list.
  int NoticesBetween(int done, int next) const;
  // The slot of the current key after the ones handed out already.
  int NextOfRank();
  void MakeBatch();
  // The kept entries, sorted by key and file order, become the batch.
  void SortIntoBatch(std::vector<Ranked>& entries);

  const EntryStore& store_;
  const uint16_t* rank_of_key_;
  const uint16_t* key_of_rank_;
  int count_ = 0;
  int counted_ = 0;  // slots 1..counted_ have been counted
  // The entries of each key, keys in listing order, and the keys that have any: counted
  // only once more entries are kept than one batch holds.
  std::vector<uint32_t> per_rank_;
  std::vector<uint64_t> present_;
  // While counting: every entry of a key ranked below kept_below_, in file order.
  std::vector<Ranked> kept_;
  int kept_below_ = kRanks;

  int rank_ = 0;               // the key being listed
  uint32_t taken_ = 0;         // its entries handed out
  bool group_listed_ = false;  // the current group has handed out an entry
  int notices_owed_ = 0;
  // The entries of the keys [batch_begin_, batch_end_), in order, with their keys' ranks;
  // the next to hand out.
  int batch_begin_ = 0;
  int batch_end_ = 0;
  std::vector<int> batch_;
  std::vector<uint16_t> batch_ranks_;
  size_t batch_next_ = 0;
  // A key of more entries than a batch holds is found by scanning on from the last one.
  int scan_at_ = 0;
};

}  // namespace pwk
