#pragma once
// A growable block of trivially copyable items, private to the store: the load writes
// each byte of it once, and large blocks grow and shrink by remapping, not copying.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace pwk {

// Items copied as bytes, in one block that grows without being zeroed first, so that a
// load writes each byte once. The block comes from realloc, which moves a large block by
// remapping its pages rather than copying them.
template <typename T>
class PlainArray {
 public:
  PlainArray() = default;
  ~PlainArray() { std::free(items_); }
  PlainArray(const PlainArray&) = delete;
  PlainArray& operator=(const PlainArray&) = delete;

  T* data() { return items_; }
  const T* data() const { return items_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }

  // Makes room for at least n items. The block grows by at least half of itself each
  // time, so that appending one item after another costs linear time in all.
  void Reserve(size_t n) {
    if (n > capacity_) Reallocate(std::max(n, capacity_ + capacity_ / 2));
  }
  // Sets the size to n. Items past the old size hold whatever the block held: the caller
  // writes them.
  void SetSize(size_t n) {
    Reserve(n);
    size_ = n;
  }
  void Append(const T* items, size_t n) {
    Reserve(size_ + n);
    if (n > 0) std::memcpy(items_ + size_, items, n * sizeof(T));
    size_ += n;
  }
  // Makes the pages of items [0, n) (within the capacity) ready for writing in one call
  // where the host can, rather than taking a fault on the first write to each page. The
  // pages are made ready in steps of at least 64 KiB, because a call for every page or
  // two would cost more than the faults it saves.
  void Populate(size_t n) {
    if (n <= populated_) return;
    constexpr size_t kStep = (size_t{64} << 10) / sizeof(T);
    n = std::min(std::max(n, populated_ + kStep), capacity_);
    if (n <= populated_) return;
#if defined(MADV_POPULATE_WRITE)
    constexpr uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<uintptr_t>(items_ + populated_) & ~(kPage - 1);
    const auto end = reinterpret_cast<uintptr_t>(items_ + n) & ~(kPage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
    populated_ = n;
  }
  // Gives back room far beyond the size. Room that growing left unused costs nothing
  // until it is written, and keeping it spares the next load of a file as large the cost
  // of fresh pages.
  void Fit() {
    if (capacity_ - size_ > size_ + 1024) Reallocate(size_);
  }
  void Swap(PlainArray& other) {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(populated_, other.populated_);
  }

 private:
  void Reallocate(size_t n) {
    void* moved = std::realloc(items_, std::max<size_t>(n, 1) * sizeof(T));
    if (moved == nullptr) throw std::bad_alloc();
    items_ = static_cast<T*>(moved);
    capacity_ = n;
    populated_ = std::min(populated_, n);
  }
  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t populated_ = 0;  // items whose pages Populate has made ready
};

}  // namespace pwk
