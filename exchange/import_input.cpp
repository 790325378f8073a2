/*
 * Reads the first 4096 bytes of an import, decides from them what kind of file it is, and gives
 * back either a source of UTF-8 bytes or a problem in words. The bytes looked at are not lost: a
 * PrefixedSource replays them before the rest, and for UTF-16 a Utf16Source on top of it converts
 * as the reader pulls. Each of these wrappers owns the source below it, and a Read of 0 means the
 * end at each level.
 */
#include "exchange/import_input.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exchange/catalogue_files.hpp"
#include "host/unique_fd.hpp"

namespace pwk::exchange {

size_t FdSource::Read(char* to, size_t n) {
  // A read interrupted by a signal is tried again. A short read is passed on as it is, so a caller
  // must not take fewer than n bytes for the end.
  const ssize_t got = host::RetryOnInterrupt([&] { return ::read(fd_, to, n); });
  if (got < 0) throw FileFailure("cannot read " + name_ + ": " + std::strerror(errno));
  return static_cast<size_t>(got);
}

size_t StringSource::Read(char* to, size_t n) {
  n = std::min(n, bytes_.size());
  std::memcpy(to, bytes_.data(), n);
  // The view is also the position: it shrinks from the front until an empty one gives 0.
  bytes_.remove_prefix(n);
  return n;
}

namespace {

constexpr size_t kHeadSize = 4096;
constexpr std::string_view kExportAdvice =
    "save it from the spreadsheet as \"CSV UTF-8 (comma delimited)\" and import that file";

// The bytes already read, then the rest of the source.
class PrefixedSource : public ByteSource {
 public:
  PrefixedSource(std::string head, std::unique_ptr<ByteSource> rest)
      : head_(std::move(head)), rest_(std::move(rest)) {}
  size_t Read(char* to, size_t n) override {
    if (at_ < head_.size()) {
      n = std::min(n, head_.size() - at_);
      std::memcpy(to, head_.data() + at_, n);
      at_ += n;
      return n;
    }
    return rest_->Read(to, n);
  }

 private:
  std::string head_;
  size_t at_ = 0;
  std::unique_ptr<ByteSource> rest_;
};

// UTF-16 (either byte order, its byte-order mark already passed) as UTF-8.
class Utf16Source : public ByteSource {
 public:
  Utf16Source(std::unique_ptr<ByteSource> in, bool big_endian)
      : in_(std::move(in)), big_endian_(big_endian) {}

  // A piece may hold only half a unit or half a surrogate pair and so give no output yet. The loop
  // then reads on, since returning 0 would tell the reader that the text had ended.
  size_t Read(char* to, size_t n) override {
    // Each unit gives at most 4 bytes (a pair of surrogates 4 for two units).
    while (out_.size() - out_at_ == 0) {
      out_.clear();
      out_at_ = 0;
      char raw[1 << 15];
      const size_t got = in_->Read(raw + 0, sizeof raw);
      if (got == 0) {
        // Half a unit or an unpaired high surrogate is left at the end. Clearing both states makes
        // the next call return 0 instead of adding the bad byte again.
        if (odd_ || high_ != 0) out_ += '\xFF';  // cut short
        odd_ = false;
        high_ = 0;
        if (out_.empty()) return 0;
        break;
      }
      for (size_t i = 0; i < got; ++i) {
        if (!odd_) {
          first_ = static_cast<unsigned char>(raw[i]);
          odd_ = true;
          continue;
        }
        odd_ = false;
        const auto second = static_cast<unsigned char>(raw[i]);
        Unit(static_cast<char16_t>(big_endian_ ? first_ << 8 | second : second << 8 | first_));
      }
    }
    n = std::min(n, out_.size() - out_at_);
    std::memcpy(to, out_.data() + out_at_, n);
    out_at_ += n;
    return n;
  }

 private:
  void Unit(char16_t unit) {
    if (high_ != 0) {
      const char16_t high = high_;
      high_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        Append(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
        return;
      }
      // The unit that broke the pair still goes through the tests below, as it may be a character
      // or start a new pair.
      out_ += '\xFF';  // a high surrogate alone
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out_ += '\xFF';  // a low surrogate alone
    } else {
      Append(unit);
    }
  }
  void Append(char32_t ch) {
    if (ch < 0x80) {
      out_ += static_cast<char>(ch);
    } else if (ch < 0x800) {
      out_ += static_cast<char>(0xC0 | (ch >> 6));
      out_ += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      out_ += static_cast<char>(0xE0 | (ch >> 12));
      out_ += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out_ += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      out_ += static_cast<char>(0xF0 | (ch >> 18));
      out_ += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
      out_ += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out_ += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }

  std::unique_ptr<ByteSource> in_;
  bool big_endian_;
  // odd_ with first_, and high_, carry an unfinished unit or pair from one piece to the next.
  bool odd_ = false;
  unsigned char first_ = 0;
  char16_t high_ = 0;
  std::string out_;
  size_t out_at_ = 0;
};

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

ImportInput OpenImportInput(std::unique_ptr<ByteSource> raw) {
  std::string head(kHeadSize, '\0');
  size_t got = 0;
  // A source may give less than asked, so the head is filled until it is full or the input ends;
  // otherwise a signature could be split.
  while (got < head.size()) {
    const size_t more = raw->Read(head.data() + got, head.size() - got);
    if (more == 0) break;
    got += more;
  }
  head.resize(got);
  ImportInput input;
  if (StartsWith(head, "\xFF\xFE") || StartsWith(head, "\xFE\xFF")) {
    const bool big_endian = head[0] == '\xFE';
    input.encoding = TextEncoding::kUtf16;
    input.source = std::make_unique<Utf16Source>(
        std::make_unique<PrefixedSource>(head.substr(2), std::move(raw)), big_endian);
    return input;
  }
  if (StartsWith(head, "PK\x03\x04")) {
    input.problem =
        "a zip archive, such as a spreadsheet workbook (.xlsx, .ods), not a CSV file: " +
        std::string(kExportAdvice);
    return input;
  }
  if (StartsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    input.problem =
        "an Excel 97-2003 workbook (.xls), not a CSV file: " + std::string(kExportAdvice);
    return input;
  }
  // With no line end in the head, npos makes the whole head count as the first line; with no NUL,
  // npos is never less than line_end. In "a,b\n\0" the NUL is at 4 and the line end at 3, so the
  // file passes.
  const size_t line_end = std::min(head.find('\n'), head.find('\r'));
  if (head.find('\0') < line_end) {
    input.problem =
        "a binary file (its first line holds NUL bytes), not a CSV file: export it "
        "as CSV in UTF-8 and import that file";
    return input;
  }
  input.source = std::make_unique<PrefixedSource>(std::move(head), std::move(raw));
  return input;
}

}  // namespace pwk::exchange
