#include "collections/view_order.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace pwk {

namespace {

// A key is the artist's first character times 256 plus its second.
constexpr int kKeys = 256 * 256;
// The keys of the scan over 32..90 take the first ranks.
constexpr int kScannedRanks = kViewCodes * kViewCodes;
constexpr int kScannedGroups = kViewCodes;
constexpr int kNoGroup = kScannedGroups + 256;  // a group after the last one
// The most entries a batch holds; the entries of a key of more are found by scanning.
constexpr uint32_t kBatch = 1 << 14;
constexpr size_t kKeptAtMost = 2 * kBatch;

bool Scanned(int code) {
  return code >= kViewFirstCode && code <= kViewLastCode;
}

// The keys in listing order: the rank of each key, and the key of each rank.
struct Ranks {
  Ranks() {
    int rank = 0;
    for (int first = kViewFirstCode; first <= kViewLastCode; ++first)
      for (int second = kViewFirstCode; second <= kViewLastCode; ++second)
        Place(first << 8 | second, rank++);
    for (int key = 0; key < kKeys; ++key)
      if (!Scanned(key >> 8) || !Scanned(key & 0xFF)) Place(key, rank++);
  }
  void Place(int key, int rank) {
    of_key[key] = static_cast<uint16_t>(rank);
    key_of[rank] = static_cast<uint16_t>(key);
  }
  std::array<uint16_t, kKeys> of_key;
  std::array<uint16_t, kKeys> key_of;
};

const Ranks& TheRanks() {
  static const Ranks kRanks;
  return kRanks;
}

// The group of a rank: the 59 groups of the scan come first, then one for each first
// character of the entries the scan leaves out.
int Group(const uint16_t* key_of, int rank) {
  if (rank >= kKeys) return kNoGroup;
  const int first = key_of[rank] >> 8;
  return rank < kScannedRanks ? first - kViewFirstCode : kScannedGroups + first;
}

}  // namespace

ViewOrder::ViewOrder(const EntryStore& store)
    : store_(store),
      rank_of_key_(TheRanks().of_key.data()),
      key_of_rank_(TheRanks().key_of.data()) {}

uint16_t ViewOrder::RankOf(int slot) const {
  const std::array<uint8_t, 2> lead = store_.ArtistLead(slot);
  return rank_of_key_[lead[0] << 8 | lead[1]];
}

void ViewOrder::Loaded(int first, int last, const uint16_t* leads) {
  // A run that does not follow the last one counted is not this load's: Start counts it.
  if (first != counted_ + 1) return;
  Count(first, last, leads);
}

void ViewOrder::Count(int first, int last, const uint16_t* leads) {
  const uint16_t* const rank_of_key = rank_of_key_;
  // Room for the most that is ever kept is taken once, because growing would copy what
  // is kept and touch new pages each time. Pages that are never written cost nothing.
  if (kept_.capacity() < kKeptAtMost) kept_.reserve(kKeptAtMost);
  int slot = first;
  // Every entry is kept until more are kept than two batches hold, so a collection of
  // the usual size needs no count of each key, only its entries sorted.
  for (; slot <= last && per_rank_.empty(); ++slot) {
    kept_.emplace_back(rank_of_key[leads[slot - first]], slot);
    if (kept_.size() >= kKeptAtMost) {
      per_rank_.assign(kRanks, 0);
      for (const Ranked& entry : kept_) ++per_rank_[entry.first];
      Trim();
    }
  }
  uint32_t* const per_rank = per_rank_.data();
  // A local copy: the compiler would otherwise have to assume that the stores into the
  // counts change the member, and read it again for every entry.
  int kept_below = kept_below_;
  for (; slot <= last; ++slot) {
    const uint16_t rank = rank_of_key[leads[slot - first]];
    ++per_rank[rank];
    if (rank < kept_below) {
      kept_.emplace_back(rank, slot);
      if (kept_.size() >= kKeptAtMost) {
        Trim();
        kept_below = kept_below_;
      }
    }
  }
  counted_ = std::max(counted_, last);
}

void ViewOrder::Trim() {
  // Every entry whose key ranks below kept_below_ has been kept, so the counts tell where
  // the smallest keys that together hold no more than a batch end.
  uint32_t total = 0;
  int below = kept_below_;
  for (int rank = 0; rank < kept_below_; ++rank) {
    if (total + per_rank_[rank] > kBatch) {
      below = rank;
      break;
    }
    total += per_rank_[rank];
  }
  kept_below_ = below;
  // This loop has no branch on what stays: which entries stay is as good as random, and
  // a branch mispredicted for every other entry would cost more than the store.
  Ranked* const entries = kept_.data();
  size_t kept = 0;
  for (size_t i = 0; i < kept_.size(); ++i) {
    entries[kept] = entries[i];
    kept += entries[i].first < below ? 1 : 0;
  }
  kept_.resize(kept);
}

void ViewOrder::Start(int count) {
  count = std::max(count, 0);
  if (count > store_.Capacity()) throw std::out_of_range("no such slot");
  // Slots seen past count belong to another listing than this one: count afresh.
  if (counted_ > count) {
    per_rank_.clear();
    kept_.clear();
    kept_below_ = kRanks;
    counted_ = 0;
  }
  // The slots not seen while loading are counted now, their leads a window at a time.
  constexpr int kWindow = 1024;
  uint16_t leads[kWindow];
  for (int first = counted_ + 1; first <= count; first += kWindow) {
    const int last = std::min(count, first + kWindow - 1);
    for (int slot = first; slot <= last; ++slot) {
      const std::array<uint8_t, 2> lead = store_.ArtistLead(slot);
      leads[slot - first] = static_cast<uint16_t>(lead[0] << 8 | lead[1]);
    }
    Count(first, last, leads);
  }
  count_ = count;
  if (!per_rank_.empty()) {
    present_.assign(kRanks / 64, 0);
    for (int rank = 0; rank < kRanks; ++rank)
      if (per_rank_[rank] != 0) present_[rank >> 6] |= uint64_t{1} << (rank & 63);
  }
  batch_begin_ = 0;
  batch_end_ = kept_below_;
  SortIntoBatch(kept_);
  kept_ = {};
}

int ViewOrder::NextPresent(int rank) const {
  for (int word = rank >> 6; word < kRanks / 64; ++word) {
    uint64_t bits = present_[word];
    if (word == rank >> 6) bits &= ~uint64_t{0} << (rank & 63);
    if (bits != 0) return word * 64 + std::countr_zero(bits);
  }
  return kRanks;
}

int ViewOrder::NoticesBetween(int done, int next) const {
  const int done_group = Group(key_of_rank_, done);
  const int next_group = Group(key_of_rank_, next);
  if (done_group == next_group) return 0;
  // The scan over 32..90 ends each of its groups with a notice, whether the group listed
  // an entry or not. A group of the entries it leaves out ends with a notice only if it
  // listed some. Each scanned group skipped between the two ends with a notice too.
  const int own = done_group < kScannedGroups || group_listed_ ? 1 : 0;
  return own + std::max(0, std::min(next_group, kScannedGroups) - (done_group + 1));
}

bool ViewOrder::InBatch(int rank) const {
  return rank >= batch_begin_ && rank < batch_end_;
}

int ViewOrder::NextRankFrom(int rank) const {
  // Within the batch its own keys tell; past it (once there is more than one batch) the
  // counts of every key tell.
  if (InBatch(rank)) {
    if (batch_next_ < batch_.size()) return batch_ranks_[batch_next_];
    rank = batch_end_;
  }
  return rank < kRanks ? NextPresent(rank) : kRanks;
}

int ViewOrder::Next() {
  for (;;) {
    if (notices_owed_ > 0) {
      --notices_owed_;
      return kGroupDone;
    }
    if (rank_ == kRanks) return kListed;
    const bool more = InBatch(rank_)
                          ? batch_next_ < batch_.size() && batch_ranks_[batch_next_] == rank_
                          : taken_ < per_rank_[rank_];
    if (more) {
      group_listed_ = true;
      return NextOfRank();
    }
    const int next = NextRankFrom(rank_ + 1);
    notices_owed_ = NoticesBetween(rank_, next);
    if (Group(key_of_rank_, rank_) != Group(key_of_rank_, next)) group_listed_ = false;
    rank_ = next;
    taken_ = 0;
    scan_at_ = 0;
  }
}

int ViewOrder::NextOfRank() {
  ++taken_;
  if (!InBatch(rank_)) {
    if (per_rank_[rank_] > kBatch) {
      while (RankOf(++scan_at_) != rank_) {
      }
      return scan_at_;
    }
    MakeBatch();
  }
  return batch_[batch_next_++];
}

void ViewOrder::MakeBatch() {
  // The batch is the keys from the current one on that together hold no more than a
  // batch, up to a key too large for one, whose entries are scanned for in their turn.
  uint32_t total = 0;
  int end = kRanks;
  for (int rank = rank_; (rank = NextPresent(rank)) < kRanks; ++rank) {
    if (total + per_rank_[rank] > kBatch) {
      end = rank;
      break;
    }
    total += per_rank_[rank];
  }
  batch_begin_ = rank_;
  batch_end_ = end;
  std::vector<Ranked> entries;
  entries.reserve(total);
  for (int slot = 1; slot <= count_ && entries.size() < total; ++slot) {
    const uint16_t rank = RankOf(slot);
    if (rank >= batch_begin_ && rank < batch_end_) entries.emplace_back(rank, slot);
  }
  SortIntoBatch(entries);
}

void ViewOrder::SortIntoBatch(std::vector<Ranked>& entries) {
  uint16_t highest = 0;
  for (const Ranked& entry : entries) highest = std::max(highest, entry.first);
  batch_.resize(entries.size());
  batch_ranks_.resize(entries.size());
  batch_next_ = 0;
  if (highest < kScannedRanks) {
    // Only the scan's keys, as in a collection typed in upper case: one counting pass,
    // with the starts summed over the keys that are present and no others.
    uint32_t starts[kScannedRanks] = {};
    uint64_t present[(kScannedRanks + 63) / 64] = {};
    for (const Ranked& entry : entries) {
      ++starts[entry.first];
      present[entry.first >> 6] |= uint64_t{1} << (entry.first & 63);
    }
    uint32_t placed = 0;
    for (size_t word = 0; word < std::size(present); ++word) {
      for (uint64_t bits = present[word]; bits != 0; bits &= bits - 1) {
        uint32_t& start = starts[word * 64 + std::countr_zero(bits)];
        const uint32_t n = start;
        start = placed;
        placed += n;
      }
    }
    for (const Ranked& entry : entries) {
      const uint32_t at = starts[entry.first]++;
      batch_ranks_[at] = entry.first;
      batch_[at] = entry.second;
    }
    return;
  }
  // Any key: stable counting passes over the rank's two bytes, the low one first, so
  // that file order stays among the entries of one key.
  std::vector<Ranked> spare(entries.size());
  for (int shift : {0, 8}) {
    std::array<uint32_t, 257> starts{};
    for (const Ranked& entry : entries) ++starts[(entry.first >> shift & 0xFF) + 1];
    for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (const Ranked& entry : entries) spare[starts[entry.first >> shift & 0xFF]++] = entry;
    entries.swap(spare);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    batch_ranks_[i] = entries[i].first;
    batch_[i] = entries[i].second;
  }
}

void FirstEntries::Skimmed(const SkimWindow& window) {
  const uint16_t* const rank_of_key = TheRanks().of_key.data();
  const uint16_t* const leads = window.Leads();
  // Once enough are chosen, few entries rank below the last of them: one compare each.
  int worst = worst_;
  for (int i = 0; i < window.Count(); ++i) {
    const uint16_t rank = rank_of_key[leads[i]];
    if (rank >= worst) continue;
    Choose(rank, window.First() + i, window.Artist(i), window.Title(i));
    worst = worst_;
  }
}

void FirstEntries::Choose(uint16_t rank, int entry, std::string_view artist,
                          std::string_view title) {
  if (wanted_ == 0) return;
  // After those of its rank: they came earlier in the file.
  const auto at = std::upper_bound(chosen_.begin(), chosen_.end(), rank,
                                   [](uint16_t r, const Chosen& c) { return r < c.rank; });
  chosen_.insert(at, Chosen{rank, entry, std::string(artist), std::string(title)});
  if (chosen_.size() > wanted_) chosen_.pop_back();
  if (chosen_.size() == wanted_) worst_ = chosen_.back().rank;
}

int FirstEntries::Fill(EntryStore& store) const {
  std::vector<const Chosen*> in_file_order;
  for (const Chosen& chosen : chosen_) in_file_order.push_back(&chosen);
  std::sort(in_file_order.begin(), in_file_order.end(),
            [](const Chosen* a, const Chosen* b) { return a->entry < b->entry; });
  store.Clear({});
  int count = 0;
  for (const Chosen* chosen : in_file_order) {
    store.Insert(count + 1, count, chosen->artist, chosen->title);
    ++count;
  }
  return count;
}

}  // namespace pwk
