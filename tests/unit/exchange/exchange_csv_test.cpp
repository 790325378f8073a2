// Reading CSV with libcsv: RFC 4180 fields, every kind of line end, and the physical line
// of each record and of each fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/csv_reader.hpp"
#include "exchange/entry_formats.hpp"

namespace pwk::exchange {
namespace {

using Records = std::vector<std::pair<int, std::vector<std::string>>>;

// Hands its bytes on a few at a time, so that a line end, a character or a field falls
// across two pieces.
class TrickleSource : public ByteSource {
 public:
  // Keeps a view, not a copy: the bytes must outlive the source. A step of 0 would make Read
  // return 0 at once, as it does when nothing is left.
  TrickleSource(std::string_view bytes, size_t step) : bytes_(bytes), step_(step) {}
  size_t Read(char* to, size_t n) override {
    // The smallest of what is asked for, the step and what is left. With 5 bytes left and a step
    // of 3, the calls give 3, 2 and then 0.
    n = std::min({n, step_, bytes_.size()});
    std::copy_n(bytes_.data(), n, to);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  size_t step_;
};

// The records and the failure, the same whether the bytes come whole or a byte at a time.
Records ReadAll(std::string_view bytes, std::optional<CsvFailure>* failure = nullptr) {
  Records records;
  // The read of the whole bytes sets the standard: every read in pieces below is held against its
  // records and its failure.
  std::optional<CsvFailure> result = ReadCsv(bytes, [&](const CsvRecord& record) {
    records.emplace_back(record.line, record.fields);
    return true;
  });
  // Large inputs in pieces of a few KiB, not bytes: the point is the seams, not the count.
  const std::vector<size_t> steps =
      bytes.size() < 4096 ? std::vector<size_t>{1, 2, 3} : std::vector<size_t>{4093};
  // One byte at a time would turn a field of 1 MiB into over a million reads; pieces of 4093 take
  // a few hundred. As 4093 is no power of two, the seams drift against blocks of 4096.
  for (size_t step : steps) {
    Records trickled;
    // Reading uses a source up, so each step needs a new one over the same bytes.
    TrickleSource source(bytes, step);
    std::optional<CsvFailure> again = ReadCsv(source, [&](const CsvRecord& record) {
      trickled.emplace_back(record.line, record.fields);
      return true;
    });
    SCOPED_TRACE("read " + std::to_string(step) + " bytes at a time");
    EXPECT_EQ(trickled, records);
    // Whether there is a failure is compared first; its line and problem are looked at only when
    // both reads have one, as an empty optional must not be dereferenced.
    EXPECT_EQ(again.has_value(), result.has_value());
    if (again && result) {
      EXPECT_EQ(again->line, result->line);
      EXPECT_EQ(again->problem, result->problem);
    }
  }
  // Set on success too, to an empty optional, so a failure left from an earlier call does not
  // stay.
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
      {"characters of two to four bytes",
       "\u00F6,\u2605\r\n\U0001F600\r\n",
       {{1, {"\u00F6", "\u2605"}}, {2, {"\U0001F600"}}}},
      {"a header separated by semicolons",
       "media;artist;title\r\ncd;\"a;b\";c,d\r\n",
       {{1, {"media", "artist", "title"}}, {2, {"cd", "a;b", "c,d"}}}},
      {"a header separated by tabs",
       "media\tartist\ttitle\ncd\ta, b\tc;d\n",
       {{1, {"media", "artist", "title"}}, {2, {"cd", "a, b", "c;d"}}}},
      {"commas win a tie", "a;b,c\r\n", {{1, {"a;b", "c"}}}},
      {"a quoted separator of the header counts for nothing",
       "\"a;b;c\",d\r\n",
       {{1, {"a;b;c", "d"}}}},
  };
  for (const auto& c : cases) {
    std::optional<CsvFailure> failure;
    // The failure is streamed only when the expectation below fails, which is when there is one to
    // dereference.
    EXPECT_EQ(ReadAll(c.bytes, &failure), c.records) << c.name;
    EXPECT_FALSE(failure) << c.name << ": " << failure->problem;
  }
}

TEST(ReadCsv, FaultsNameTheirLine) {
  const struct {
    const char* name;
    // A std::string, not a char pointer: the case with a NUL byte gives its length, since a
    // pointer would end at the NUL.
    std::string bytes;
    int line;
    const char* problem;
  } cases[] = {
      {"a quote that never closes", "a,b\r\nc,\"d\r\ne\r\nf\r\n", 2, "unbalanced quote"},
      {"a quote inside an unquoted field", "a,b\r\nc\"d,e\r\n", 2, "unbalanced quote"},
      {"text after a closing quote", "h\r\n\"ab\"c,d\r\n", 2, "unbalanced quote"},
      {"a field opened lines before the fault", "h\r\n\"x\r\ny\"z\r\n", 2, "unbalanced quote"},
      {"code page 437 bytes", "h\r\nok\r\nBj\x94rk\r\n", 3, "invalid UTF-8"},
      {"a character cut short at the end", "h\r\nab\xC3", 2, "invalid UTF-8"},
      {"a NUL byte", std::string("h\r\nok\r\na\0b\r\n", 11), 3, "a NUL byte"},
      {"a field longer than 1 MiB", "h\r\n" + std::string(kFieldMax + 1, 'x') + "\r\n", 2,
       "a field longer than 1 MiB (1048576 bytes)"},
      {"a quoted field longer than 1 MiB, over lines",
       "h\r\n\"" + std::string(kFieldMax / 2, 'x') + "\n" + std::string(kFieldMax / 2, 'y') +
           "\"\r\n",
       2, "a field longer than 1 MiB (1048576 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<CsvFailure> failure;
    ReadAll(c.bytes, &failure);
    // Stops the test here, since the lines below dereference the failure.
    ASSERT_TRUE(failure) << c.name;
    EXPECT_EQ(failure->line, c.line) << c.name;
    EXPECT_EQ(failure->problem, c.problem) << c.name;
  }
}

// The other side of the limit: kFieldMax bytes pass, where one more fails in the faults above.
// There the quoted field has two halves of 524288 bytes and the line feed between them, 1048577 in
// all.
TEST(ReadCsv, AFieldOfExactly1MiBAndManyFieldsInALineAreTaken) {
  std::optional<CsvFailure> failure;
  const Records records = ReadAll("h\r\n" + std::string(kFieldMax, 'x') + "\r\n", &failure);
  EXPECT_FALSE(failure);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].second.at(0).size(), kFieldMax);
  // Fields past keep_fields are counted, not kept: memory stays small for any width.
  std::string wide = "a";
  for (int i = 0; i < 200000; ++i) wide += ",b";
  size_t counted = 0;
  size_t kept = 0;
  // The row is one "a" and 200000 times "b", so 200001 fields are counted while the vector holds
  // 1024. Code that needs the true width must use field_count, not the size of fields.
  EXPECT_FALSE(ReadCsv(wide + "\r\n", [&](CsvRecord& record) {
    counted = record.field_count;
    kept = record.fields.size();
    return true;
  }));
  EXPECT_EQ(counted, 200001u);
  EXPECT_EQ(kept, 1024u);
}

TEST(ReadCsv, StopsWhereTheReaderSays) {
  int seen = 0;
  EXPECT_FALSE(ReadCsv("a\r\nb\r\n\"open", [&](const CsvRecord&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
}

// A comma, a quote or a blank at either end brings quotes, and a quote inside is doubled. An empty
// text stays bare.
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
    // New for each case, since AppendCsvField adds to what the string already holds.
    std::string out;
    AppendCsvField(out, c.text);
    EXPECT_EQ(out, c.field);
    // The ",x" matters for the empty text: alone it would give a blank line, which the reader
    // skips, and at(0) would throw for want of a record.
    EXPECT_EQ(ReadAll(out + ",x\r\n").at(0).second.at(0), c.text) << "read back: " << out;
  }
}

}  // namespace
}  // namespace pwk::exchange
