#include "exchange/csv_reader.hpp"

#include <csv.h>

#include <algorithm>
#include <cstring>

#include "exchange/cp437_text.hpp"

namespace pwk::exchange {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kPiece = size_t{1} << 16;  // bytes read and parsed at a time

struct ParseState {
  const std::function<bool(CsvRecord&)>* take;
  CsvRecord record;
  size_t fields = 0;  // fields of the record so far; the vector's strings are reused
  bool stopped = false;
  bool too_long = false;
};

void OnField(void* data, size_t length, void* context) {
  auto& parse = *static_cast<ParseState*>(context);
  if (length > kFieldMax) parse.too_long = true;
  if (parse.fields < parse.record.keep_fields) {
    if (parse.fields == parse.record.fields.size()) parse.record.fields.emplace_back();
    parse.record.fields[parse.fields].assign(static_cast<const char*>(data), length);
  }
  ++parse.fields;
}

void OnRecord(int, void* context) {
  auto& parse = *static_cast<ParseState*>(context);
  parse.record.field_count = parse.fields;
  parse.record.fields.resize(std::min(parse.fields, parse.record.keep_fields));
  if (!parse.stopped && !parse.too_long && !(*parse.take)(parse.record)) parse.stopped = true;
  parse.fields = 0;
  parse.record.line = 0;
}

// Blanks are part of a field (RFC 4180): libcsv would otherwise trim them.
int NoBlanks(unsigned char) {
  return 0;
}

class Parser {
 public:
  explicit Parser(char separator) {
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(&parser_, NoBlanks);
    csv_set_delim(&parser_, static_cast<unsigned char>(separator));
  }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  csv_parser* Get() { return &parser_; }

 private:
  csv_parser parser_;
};

// The length of the bytes without an incomplete UTF-8 sequence at their end, which the
// next piece completes.
size_t WithoutCutCharacter(std::string_view bytes) {
  const size_t size = bytes.size();
  for (size_t back = 1; back <= std::min<size_t>(3, size); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

// The reading: bytes handed on a line, or a piece of one, at a time.
class Reader {
 public:
  Reader(const std::function<bool(CsvRecord&)>& take, char separator, std::string_view invalid)
      : parser_(separator), invalid_(invalid) {
    parse_.take = &take;
    parse_.record.separator = separator;
  }

  bool Stopped() const { return parse_.stopped; }

  // Bytes of one line at most; ends_line when they end it.
  // checked: the caller found the piece that holds them free of NUL and valid UTF-8.
  std::optional<CsvFailure> Feed(std::string_view text, bool ends_line, bool checked) {
    if (text.empty()) return std::nullopt;
    if (cr_pending_ && text.front() == '\n') {
      // The LF of a CR LF split between two pieces.
      cr_pending_ = false;
      if (std::optional<CsvFailure> failure = Parse(text.substr(0, 1), 0)) return failure;
      text.remove_prefix(1);
      if (text.empty()) return std::nullopt;
    }
    cr_pending_ = false;
    if (at_line_start_) {
      ++line_;
      at_line_start_ = false;
      // A line of nothing between records is skipped, as libcsv skips it.
      const bool blank = text.front() == '\r' || text.front() == '\n';
      if (parse_.record.line == 0 && !blank) parse_.record.line = line_;
    }
    if (!checked && std::memchr(text.data(), '\0', text.size()) != nullptr)
      return CsvFailure{line_, "a NUL byte"};
    if (!checked && !IsUtf8(text)) return CsvFailure{line_, std::string(invalid_)};
    const int open_before = odd_quotes_ ? quote_open_ : 0;
    for (const char* q = text.data();
         (q = static_cast<const char*>(std::memchr(q, '"', text.data() + text.size() - q))) !=
         nullptr;
         ++q) {
      odd_quotes_ = !odd_quotes_;
      quote_open_ = odd_quotes_ ? (quote_open_ != 0 ? quote_open_ : line_) : 0;
      if (odd_quotes_) last_opened_ = quote_open_;
    }
    if (std::optional<CsvFailure> failure = Parse(text, open_before)) return failure;
    if (ends_line) {
      at_line_start_ = true;
      cr_pending_ = text.back() == '\r';
    }
    return std::nullopt;
  }

  std::optional<CsvFailure> Finish() {
    if (parse_.stopped) return std::nullopt;
    if (csv_fini(parser_.Get(), OnField, OnRecord, &parse_) != 0 ||
        csv_error(parser_.Get()) == CSV_EPARSE)
      return CsvFailure{odd_quotes_ ? quote_open_ : line_, "unbalanced quote"};
    if (parse_.too_long) return TooLong();
    return std::nullopt;
  }

 private:
  std::optional<CsvFailure> Parse(std::string_view text, int open_before) {
    if (csv_parse(parser_.Get(), text.data(), text.size(), OnField, OnRecord, &parse_) !=
        text.size()) {
      if (csv_error(parser_.Get()) != CSV_EPARSE) return CsvFailure{line_, "out of memory"};
      // A fault after a closing quote belongs to the field that quote opened, which may
      // have begun lines before, even when the piece read held its closing quote.
      const bool in_record = last_opened_ != 0 && last_opened_ >= parse_.record.line;
      return CsvFailure{open_before != 0 ? open_before
                        : in_record      ? last_opened_
                                         : line_,
                        "unbalanced quote"};
    }
    if (parse_.too_long || parser_.Get()->entry_pos > kFieldMax) return TooLong(open_before);
    return std::nullopt;
  }
  // At the line where the field began: a quoted field may have begun lines before.
  CsvFailure TooLong(int open_before = 0) const {
    const int line = open_before != 0 ? open_before : odd_quotes_ ? quote_open_ : line_;
    return CsvFailure{line, "a field longer than 1 MiB (" + std::to_string(kFieldMax) + " bytes)"};
  }

  Parser parser_;
  std::string_view invalid_;
  ParseState parse_;
  int line_ = 0;
  bool at_line_start_ = true;
  bool cr_pending_ = false;
  // Quotes counted alongside: in a file read so far without fault, an odd count means a
  // quoted field is open, and quote_open_ is its line.
  int quote_open_ = 0;
  int last_opened_ = 0;  // the line of the last quoted field opened
  bool odd_quotes_ = false;
};

// The first CR or LF of a piece from a place on, each looked for with memchr and
// remembered until passed, so a piece costs two scans whatever its lines end with.
class LineEnds {
 public:
  explicit LineEnds(std::string_view text) : text_(text) {}
  size_t From(size_t at) {
    if (!looked_ || cr_ < at) cr_ = Next('\r', at);
    if (!looked_ || lf_ < at) lf_ = Next('\n', at);
    looked_ = true;
    return std::min(cr_, lf_);
  }

 private:
  size_t Next(char c, size_t at) const {
    const auto* found =
        static_cast<const char*>(std::memchr(text_.data() + at, c, text_.size() - at));
    return found != nullptr ? static_cast<size_t>(found - text_.data()) : std::string_view::npos;
  }
  std::string_view text_;
  size_t cr_ = 0;  // npos: none left
  size_t lf_ = 0;
  bool looked_ = false;
};

}  // namespace

char CsvSeparatorOf(std::string_view first_line) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : first_line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

std::optional<CsvFailure> ReadCsv(ByteSource& source, const std::function<bool(CsvRecord&)>& take,
                                  std::string_view invalid_text) {
  std::string buffer;
  size_t held = 0;  // bytes of the buffer not yet handed on
  bool at_end = false;
  auto fill = [&](size_t want) {
    if (at_end) return;
    buffer.resize(held + want);
    const size_t got = source.Read(buffer.data() + held, want);
    held += got;
    buffer.resize(held);
    at_end = got == 0;
  };
  // The first line decides the separator: read until it ends (or is too long to be one).
  size_t first_end = std::string::npos;
  while (!at_end && held <= kFieldMax) {
    first_end = std::string_view(buffer).find_first_of("\r\n");
    if (first_end != std::string::npos) break;
    fill(kPiece);
  }
  size_t start =
      buffer.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
  Reader reader(take,
                CsvSeparatorOf(std::string_view(buffer).substr(
                    start, std::min(first_end, buffer.size()) - start)),
                invalid_text);
  for (;;) {
    const std::string_view all(buffer.data() + start, held - start);
    // Whole characters only, unless nothing more comes.
    const std::string_view ready = at_end ? all : all.substr(0, WithoutCutCharacter(all));
    // One look at the whole piece; only a piece at fault is looked at line by line, to
    // name the line.
    const bool checked = std::memchr(ready.data(), '\0', ready.size()) == nullptr && IsUtf8(ready);
    LineEnds line_ends(ready);
    size_t at = 0;
    while (at < ready.size() && !reader.Stopped()) {
      const size_t end = line_ends.From(at);
      if (end == std::string_view::npos) {
        if (std::optional<CsvFailure> failure = reader.Feed(ready.substr(at), false, checked))
          return failure;
        at = ready.size();
        break;
      }
      size_t length = end + 1 - at;
      if (ready[end] == '\r' && end + 1 < ready.size() && ready[end + 1] == '\n') ++length;
      if (std::optional<CsvFailure> failure = reader.Feed(ready.substr(at, length), true, checked))
        return failure;
      at += length;
    }
    if (reader.Stopped()) return std::nullopt;
    // Keep the cut character, read the next piece behind it.
    const size_t left = all.size() - at;
    std::memmove(buffer.data(), all.data() + at, left);
    held = left;
    start = 0;
    if (at_end) break;
    fill(kPiece);
  }
  return reader.Finish();
}

std::optional<CsvFailure> ReadCsv(std::string_view bytes,
                                  const std::function<bool(CsvRecord&)>& take) {
  StringSource source(bytes);
  return ReadCsv(source, take);
}

}  // namespace pwk::exchange
