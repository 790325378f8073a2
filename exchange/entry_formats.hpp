#pragma once
// Entries written for other programs: CSV (RFC 4180, UTF-8 without a byte-order mark,
// header media,artist,title, CR LF line ends) or JSON (one array of objects with media,
// artist and title). Texts are code page 437 bytes, written as their screen glyphs.

#include <string>
#include <string_view>

namespace pwk::exchange {

// kHtml is export's alone: a web page of the whole catalogue (exchange/html_export.hpp).
enum class Format { kCsv, kJson, kHtml };

// Appends entries to a text that another program reads whole.
class EntryWriter {
 public:
  explicit EntryWriter(Format format) : format_(format) {}
  // What comes before the first entry: the CSV header, or the JSON array's opening.
  void Begin(std::string& out);
  void Add(std::string& out, std::string_view media, std::string_view artist,
           std::string_view title);
  void End(std::string& out);

 private:
  Format format_;
  bool first_ = true;
  std::string artist_;
  std::string title_;
};

// One CSV field: quoted when it holds a comma, a quote, a line end or a leading or
// trailing blank (which some readers would drop), quotes doubled.
void AppendCsvField(std::string& out, std::string_view utf8);

}  // namespace pwk::exchange
