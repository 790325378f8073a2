#include "exchange/csv_reader.hpp"

#include <csv.h>

#include <cstring>

#include "exchange/cp437_text.hpp"

namespace pwk::exchange {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Parse {
  const std::function<bool(const CsvRecord&)>* take;
  CsvRecord record;
  size_t fields = 0;  // fields of the record so far; the vector's strings are reused
  int next_start = 1;
  bool stopped = false;
};

void OnField(void* data, size_t length, void* context) {
  auto& parse = *static_cast<Parse*>(context);
  if (parse.fields == parse.record.fields.size()) parse.record.fields.emplace_back();
  parse.record.fields[parse.fields++].assign(static_cast<const char*>(data), length);
}

void OnRecord(int, void* context) {
  auto& parse = *static_cast<Parse*>(context);
  parse.record.fields.resize(parse.fields);
  if (!parse.stopped && !(*parse.take)(parse.record)) parse.stopped = true;
  parse.fields = 0;
  parse.record.line = 0;
}

// Blanks are part of a field (RFC 4180): libcsv would otherwise trim them.
int NoBlanks(unsigned char) {
  return 0;
}

class Parser {
 public:
  Parser() {
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(&parser_, NoBlanks);
  }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_;
};

}  // namespace

std::optional<CsvFailure> ReadCsv(std::string_view bytes,
                                  const std::function<bool(const CsvRecord&)>& take) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  Parser parser;
  Parse parse;
  parse.take = &take;
  // The file goes to libcsv a physical line at a time, so every record and every failure
  // is known by its line. Quotes are counted alongside: in a file read so far without
  // fault, an odd count means a quoted field is open, and quote_open is its line.
  int line = 0;
  int quote_open = 0;
  bool odd_quotes = false;
  size_t at = 0;
  while (at < bytes.size() && !parse.stopped) {
    ++line;
    const char* start = bytes.data() + at;
    const size_t left = bytes.size() - at;
    size_t length = left;
    for (size_t i = 0; i < left; ++i) {
      const char c = start[i];
      if (c == '\n' || c == '\r') {
        length = i + 1 + (c == '\r' && i + 1 < left && start[i + 1] == '\n');
        break;
      }
    }
    const std::string_view text(start, length);
    at += length;
    if (size_t bad; !IsUtf8(text, &bad)) return CsvFailure{line, "invalid UTF-8"};
    const bool blank = text.find_first_not_of("\r\n") == std::string_view::npos;
    if (parse.record.line == 0) {
      if (blank) continue;  // between records: libcsv would skip it too
      parse.record.line = line;
    }
    const int open_before = odd_quotes ? quote_open : 0;
    for (const char* q = start;
         (q = static_cast<const char*>(std::memchr(q, '"', start + length - q))) != nullptr; ++q) {
      odd_quotes = !odd_quotes;
      quote_open = odd_quotes ? (quote_open != 0 ? quote_open : line) : 0;
    }
    if (csv_parse(parser.get(), start, length, OnField, OnRecord, &parse) != length) {
      if (csv_error(parser.get()) != CSV_EPARSE) return CsvFailure{line, "out of memory"};
      return CsvFailure{open_before != 0 ? open_before : line, "unbalanced quote"};
    }
  }
  if (parse.stopped) return std::nullopt;
  if (csv_fini(parser.get(), OnField, OnRecord, &parse) != 0 ||
      csv_error(parser.get()) == CSV_EPARSE)
    return CsvFailure{odd_quotes ? quote_open : line, "unbalanced quote"};
  return std::nullopt;
}

}  // namespace pwk::exchange
