#pragma once
// A file's bytes mapped into memory read-only, for screens that only read a large
// collection: no page of it is copied or zeroed to load it.

#include <cstddef>
#include <utility>

namespace pwk::host {

// Another program may cut the file short while it is mapped (a copy over it truncates
// it first). Reading a page past its new end would stop the program with SIGBUS; here
// such pages read as zeros instead, for as long as the mapping lives.
class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping() { Reset(); }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps the first size bytes of the open file; false when it cannot be mapped (a pipe,
  // a device, an empty file), and nothing is mapped then. With kWhole every page is put
  // in place at once; with kAsRead each comes in when first read, so that a reader that
  // lets go of what it has read (Release) holds only a stretch of a large file.
  enum class Pages { kWhole, kAsRead };
  bool Map(int fd, size_t size, Pages pages = Pages::kWhole);
  // Lets go of the whole pages before offset `end`, once they make 2 MiB more than were
  // let go before: they no longer count as this program's memory, and are read from the
  // file again if they are looked at again.
  void Release(size_t end);
  void Reset();
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  void Swap(FileMapping& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(length_, other.length_);
    std::swap(region_, other.region_);
    std::swap(released_, other.released_);
  }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
  size_t length_ = 0;    // whole pages
  int region_ = -1;      // its place among the regions the SIGBUS handler knows
  size_t released_ = 0;  // the pages before this offset have been let go
};

}  // namespace pwk::host
