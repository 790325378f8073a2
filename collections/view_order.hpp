#pragma once
// The order of the collection view: by the artist's first character, then its second,
// each from blank (32) to Z (90), file order within a key; then the entries that this
// leaves out (a character below 32 or above 90 in either place), by the same two
// characters as bytes 0 to 255, file order within a key.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/entry_store.hpp"

namespace pwk {

inline constexpr int kViewFirstCode = 32;
inline constexpr int kViewLastCode = 90;
inline constexpr int kViewCodes = kViewLastCode - kViewFirstCode + 1;  // 59

// Hands out slots 1..count of the store in the view's order, and marks the end of each
// first character's group between them. Each of the 59 groups of the scan over 32..90
// ends with a mark, whether it listed an entry or not; then each group of the entries
// that scan leaves out ends with one, if it holds any.
//
// The first page needs only the entries of the smallest keys. While the load runs, the
// order keeps the entries of the smallest keys (every entry, for a collection of the
// usual size) and counts the others, so the first page costs no pass of its own. Later
// keys are found a batch at a time, each batch by one pass over the entries. No list of
// every entry of a large collection is ever made.
class ViewOrder final : public LoadWatcher {
 public:
  static constexpr int kGroupDone = 0;
  static constexpr int kListed = -1;

  // The store must not change while the order is in use.
  explicit ViewOrder(const EntryStore& store);
  // Takes note of slots first..last of a load into the store, as they are filled.
  void Loaded(int first, int last, const uint16_t* leads) override;
  // Slots 1..count are to be listed. Those that were not seen while loading are looked
  // at now.
  void Start(int count);
  // The next slot to list, kGroupDone at the end of a group, or kListed once all are.
  int Next();

 private:
  static constexpr int kRanks = 256 * 256;
  // A key's rank in listing order, and a slot whose artist has that key.
  using Ranked = std::pair<uint16_t, int>;

  uint16_t RankOf(int slot) const;
  void Count(int first, int last, const uint16_t* leads);
  // Once more entries are kept than two batches hold, keeps only those of the smallest
  // keys, as many as one batch holds.
  void Trim();
  // The first key from rank on that has entries, by the counts of every key.
  int NextPresent(int rank) const;
  // Whether the key's entries are in the batch made last.
  bool InBatch(int rank) const;
  // The first key from rank on that has entries, or kRanks when there is none.
  int NextRankFrom(int rank) const;
  // How many end-of-group marks are to be handed out after the last entry of the key
  // done and before the first entry of the key next: one for each group that ends
  // between them.
  int NoticesBetween(int done, int next) const;
  // The next slot of the current key, after those already handed out.
  int NextOfRank();
  // Finds the entries of the keys from the current one on that fill one batch.
  void MakeBatch();
  // Sorts the entries by key, keeping file order within a key, into the batch.
  void SortIntoBatch(std::vector<Ranked>& entries);

  const EntryStore& store_;
  const uint16_t* rank_of_key_;
  const uint16_t* key_of_rank_;
  int count_ = 0;
  int counted_ = 0;  // slots 1..counted_ have been counted
  // How many entries each key has, keys in listing order, and a bit for each key that
  // has any. They are counted only once more entries are kept than one batch holds.
  std::vector<uint32_t> per_rank_;
  std::vector<uint64_t> present_;
  // While counting: every entry whose key ranks below kept_below_, in file order.
  std::vector<Ranked> kept_;
  int kept_below_ = kRanks;

  int rank_ = 0;               // the key being listed
  uint32_t taken_ = 0;         // how many of its entries have been handed out
  bool group_listed_ = false;  // the current group has handed out an entry
  int notices_owed_ = 0;       // end-of-group marks still to hand out before the next slot
  // The entries of the keys [batch_begin_, batch_end_) in listing order, each with its
  // key's rank, and the place of the next one to hand out.
  int batch_begin_ = 0;
  int batch_end_ = 0;
  std::vector<int> batch_;
  std::vector<uint16_t> batch_ranks_;
  size_t batch_next_ = 0;
  // A key of more entries than a batch holds is not batched: its entries are found by
  // scanning the slots on from the one handed out last.
  int scan_at_ = 0;
};

// The entries that the view lists first, chosen while a skim of the file goes through it
// (as a bounded selection: the first `wanted` in the view's order, by key, then file
// order), so the first page needs no slot for every entry. A ViewOrder over a store of
// these alone lists them as the whole order lists its first `wanted`, with the same group
// marks before each.
class FirstEntries final : public SkimWatcher {
 public:
  explicit FirstEntries(int wanted) : wanted_(static_cast<size_t>(wanted)) {}
  void Skimmed(const SkimWindow& window) override;
  // Puts the entries chosen into slots 1, 2, ... of the store, in file order; returns
  // how many.
  int Fill(EntryStore& store) const;

 private:
  struct Chosen {
    uint16_t rank;
    int entry;
    std::string artist;
    std::string title;
  };
  void Choose(uint16_t rank, int entry, std::string_view artist, std::string_view title);

  size_t wanted_;
  std::vector<Chosen> chosen_;  // by rank, then file order
  int worst_ = 256 * 256;       // a rank an entry must be below to be chosen
};

}  // namespace pwk
