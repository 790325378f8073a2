#pragma once
// Reading CSV (RFC 4180, UTF-8) record by record, with the line each record starts on.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pwk::exchange {

struct CsvRecord {
  int line = 0;  // the physical line the record starts on; the first line is 1
  std::vector<std::string> fields;
};

struct CsvFailure {
  int line = 0;
  std::string problem;
};

// Reads the bytes: a byte-order mark at the start is skipped, lines end with CR LF, LF or
// CR, blank lines are skipped, blanks around fields are kept. Each record goes to take,
// which returns false to stop the reading there. A quote out of place or a quoted field
// that never closes is an "unbalanced quote" at the line where its field opens; bytes that
// are not UTF-8 are "invalid UTF-8" at their line.
std::optional<CsvFailure> ReadCsv(std::string_view bytes,
                                  const std::function<bool(const CsvRecord&)>& take);

}  // namespace pwk::exchange
