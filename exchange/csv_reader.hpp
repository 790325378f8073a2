#pragma once
// Reading CSV (RFC 4180, UTF-8) record by record as the bytes arrive, with the line each
// record starts on; memory stays within a small bound whatever the input.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/import_input.hpp"

namespace pwk::exchange {

// The longest field taken; a longer one is no entry of a catalogue but a file gone wrong.
inline constexpr size_t kFieldMax = size_t{1} << 20;

struct CsvRecord {
  int line = 0;  // the physical line the record starts on; the first line is 1
  // The first keep_fields fields; the rest are counted only. take may change keep_fields
  // for the records after (the header may say which columns are of use).
  std::vector<std::string> fields;
  size_t field_count = 0;
  size_t keep_fields = 1024;
  char separator = ',';  // what the file's fields are separated by
};

struct CsvFailure {
  int line = 0;
  std::string problem;
};

// Reads the source: a byte-order mark at the start is skipped, lines end with CR LF, LF or
// CR, blank lines are skipped, blanks around fields are kept. The separator is the comma,
// or the semicolon or tab when the first line holds more of that than of commas (as
// spreadsheets write CSV in many locales). Each record goes to take, which returns false
// to stop the reading there. A quote out of place or a quoted field that never closes is
// an "unbalanced quote" at the line where its field opens; bytes that are not UTF-8 are
// invalid_text (by default "invalid UTF-8") at their line; a NUL byte and a field longer
// than kFieldMax are failures at their line too.
std::optional<CsvFailure> ReadCsv(ByteSource& source, const std::function<bool(CsvRecord&)>& take,
                                  std::string_view invalid_text = "invalid UTF-8");
std::optional<CsvFailure> ReadCsv(std::string_view bytes,
                                  const std::function<bool(CsvRecord&)>& take);

// The separator the first line was read with, for the summary.
char CsvSeparatorOf(std::string_view first_line);

}  // namespace pwk::exchange
