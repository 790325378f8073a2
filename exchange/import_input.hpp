#pragma once
// Where the import's bytes come from, a piece at a time, and what kind of file they are:
// told apart before parsing, so that a spreadsheet's own formats get words a user can act
// on rather than a parse error.

#include <memory>
#include <string>
#include <string_view>

namespace pwk::exchange {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes into to; 0 at the end. A failure to read is a FileFailure.
  virtual size_t Read(char* to, size_t n) = 0;
};

// The bytes of a file descriptor (not owned); name is for messages.
class FdSource : public ByteSource {
 public:
  FdSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  size_t Read(char* to, size_t n) override;

 private:
  int fd_;
  std::string name_;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  size_t Read(char* to, size_t n) override;

 private:
  std::string_view bytes_;
};

enum class TextEncoding { kUtf8, kUtf16 };

// The file as the CSV reader takes it: UTF-8, from a UTF-16 file with a byte-order mark
// decoded on the way (a unit that is not UTF-16 becomes a byte that is not UTF-8, which the
// reader reports at its line). problem is set, and source empty, for a file that is not
// text: a zip archive (.xlsx, .ods), an old Excel workbook, or any file whose first line
// holds a NUL byte.
struct ImportInput {
  std::unique_ptr<ByteSource> source;
  TextEncoding encoding = TextEncoding::kUtf8;
  std::string problem;
};
ImportInput OpenImportInput(std::unique_ptr<ByteSource> raw);

}  // namespace pwk::exchange
