// Reading CSV with libcsv: RFC 4180 fields, every kind of line end, and the physical line
// of each record and of each fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/csv_reader.hpp"
#include "exchange/entry_formats.hpp"

namespace pwk::exchange {
namespace {

using Records = std::vector<std::pair<int, std::vector<std::string>>>;

Records ReadAll(std::string_view bytes, std::optional<CsvFailure>* failure = nullptr) {
  Records records;
  std::optional<CsvFailure> result = ReadCsv(bytes, [&](const CsvRecord& record) {
    records.emplace_back(record.line, record.fields);
    return true;
  });
  if (failure != nullptr) *failure = result;
  return records;
}

TEST(ReadCsv, FieldsAndTheLinesTheirRecordsStartOn) {
  const struct {
    const char* name;
    std::string bytes;
    Records records;
  } cases[] = {
      {"CR LF", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"LF", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"CR alone", "a\rb\r", {{1, {"a"}}, {2, {"b"}}}},
      {"byte-order mark", "\xEF\xBB\xBFmedia\r\n", {{1, {"media"}}}},
      {"quoted comma and doubled quotes",
       "\"Crosby, Stills\",\"12\"\" single\"\r\n",
       {{1, {"Crosby, Stills", "12\" single"}}}},
      {"blanks kept", " a , b \r\n", {{1, {" a ", " b "}}}},
      {"empty fields", ",\r\n\"\",x\r\n", {{1, {"", ""}}, {2, {"", "x"}}}},
      {"blank lines skipped, still counted", "a\r\n\r\n\nb\r\n", {{1, {"a"}}, {4, {"b"}}}},
      {"a field over two lines",
       "\"one\r\ntwo\",x\r\nnext\r\n",
       {{1, {"one\r\ntwo", "x"}}, {3, {"next"}}}},
  };
  for (const auto& c : cases) {
    std::optional<CsvFailure> failure;
    EXPECT_EQ(ReadAll(c.bytes, &failure), c.records) << c.name;
    EXPECT_FALSE(failure) << c.name << ": " << failure->problem;
  }
}

TEST(ReadCsv, FaultsNameTheirLine) {
  const struct {
    const char* name;
    std::string bytes;
    int line;
    const char* problem;
  } cases[] = {
      {"a quote that never closes", "a,b\r\nc,\"d\r\ne\r\nf\r\n", 2, "unbalanced quote"},
      {"a quote inside an unquoted field", "a,b\r\nc\"d,e\r\n", 2, "unbalanced quote"},
      {"text after a closing quote", "h\r\n\"ab\"c,d\r\n", 2, "unbalanced quote"},
      {"a field opened lines before the fault", "h\r\n\"x\r\ny\"z\r\n", 2, "unbalanced quote"},
      {"code page 437 bytes", "h\r\nok\r\nBj\x94rk\r\n", 3, "invalid UTF-8"},
  };
  for (const auto& c : cases) {
    std::optional<CsvFailure> failure;
    ReadAll(c.bytes, &failure);
    ASSERT_TRUE(failure) << c.name;
    EXPECT_EQ(failure->line, c.line) << c.name;
    EXPECT_EQ(failure->problem, c.problem) << c.name;
  }
}

TEST(ReadCsv, StopsWhereTheReaderSays) {
  int seen = 0;
  EXPECT_FALSE(ReadCsv("a\r\nb\r\n\"open", [&](const CsvRecord&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
}

TEST(AppendCsvField, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"ABBA", "ABBA"},
      {"CROSBY, STILLS", "\"CROSBY, STILLS\""},
      {"12\" SINGLE", "\"12\"\" SINGLE\""},
      {" LEAD", "\" LEAD\""},
      {"TRAIL ", "\"TRAIL \""},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCsvField(out, c.text);
    EXPECT_EQ(out, c.field);
    EXPECT_EQ(ReadAll(out + ",x\r\n").at(0).second.at(0), c.text) << "read back: " << out;
  }
}

}  // namespace
}  // namespace pwk::exchange
