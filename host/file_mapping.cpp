#include "host/file_mapping.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace pwk::host {

namespace {

// The mappings alive now, as the SIGBUS handler sees them; a program maps one or two.
struct Region {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
};
constexpr int kRegions = 8;
Region gRegions[kRegions];
uintptr_t gPageSize = 4096;
struct sigaction gPrevious;
std::once_flag gInstalled;

// A fault inside a live mapping: the file is shorter than when it was mapped. Zero pages
// take the place of the rest of the mapping and the read goes on. Any other fault is
// handed to the handler that was there before, by faulting again under it.
void OnBusError(int, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (Region& region : gRegions) {
    const uintptr_t begin = region.begin.load();
    const uintptr_t end = region.end.load();
    if (at >= begin && at < end) {
      const uintptr_t page = at & ~(gPageSize - 1);
      if (mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
        return;
    }
  }
  sigaction(SIGBUS, &gPrevious, nullptr);
}

void InstallHandler() {
  gPageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGBUS, &action, &gPrevious);
}

}  // namespace

bool FileMapping::Map(int fd, size_t size, Pages pages) {
  Reset();
  struct stat info;
  if (size == 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::call_once(gInstalled, InstallHandler);
  int free_region = -1;
  for (int i = 0; i < kRegions && free_region < 0; ++i)
    if (gRegions[i].end.load() == 0) free_region = i;
  if (free_region < 0) return false;
  // The pages are put in place at once: one call instead of a fault every few pages.
  void* at = mmap(nullptr, size, PROT_READ,
                  MAP_PRIVATE | (pages == Pages::kWhole ? MAP_POPULATE : 0), fd, 0);
  if (at == MAP_FAILED) return false;
  data_ = static_cast<const char*>(at);
  size_ = size;
  length_ = (size + gPageSize - 1) & ~(gPageSize - 1);
  region_ = free_region;
  gRegions[region_].begin.store(reinterpret_cast<uintptr_t>(at));
  gRegions[region_].end.store(reinterpret_cast<uintptr_t>(at) + length_);
  return true;
}

void FileMapping::Release(size_t end) {
  // In steps of 2 MiB: a call for every few pages would cost more than the pages.
  constexpr size_t kStep = size_t{2} << 20;
  const size_t whole = std::min(end, length_) & ~(gPageSize - 1);
  if (data_ == nullptr || whole < released_ + kStep) return;
  // The pages were never written: dropping them loses nothing, a later read maps the
  // file's bytes again.
  madvise(const_cast<char*>(data_) + released_, whole - released_, MADV_DONTNEED);
  released_ = whole;
}

void FileMapping::Reset() {
  if (data_ == nullptr) return;
  gRegions[region_].end.store(0);
  gRegions[region_].begin.store(0);
  munmap(const_cast<char*>(data_), length_);
  data_ = nullptr;
  size_ = 0;
  length_ = 0;
  region_ = -1;
  released_ = 0;
}

}  // namespace pwk::host
