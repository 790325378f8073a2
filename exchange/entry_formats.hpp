#pragma once
// Entries written for other programs: CSV (RFC 4180, UTF-8 without a byte-order mark,
// header media,artist,title, CR LF line ends) or JSON (one array of objects with media,
// artist and title). Texts are code page 437 bytes, written as their screen glyphs.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pwk::exchange {

class Output;

// kHtml is export's alone: a web page of the whole catalogue (exchange/html_export.hpp).
enum class Format { kCsv, kJson, kHtml };

// Writes entries to an output in large pieces. Each text goes once through a table of
// each byte's UTF-8 bytes (with its CSV doubling or its JSON escape) straight into one
// reused buffer; whether a CSV field needs quotes is found in that same pass.
class EntryWriter {
 public:
  EntryWriter(Format format, Output& output);
  // What comes before the first entry: the CSV header, or the JSON array's opening.
  void Begin();
  void Add(std::string_view media, std::string_view artist, std::string_view title);
  // What comes after the last entry; everything still held goes to the output.
  void End();

 private:
  char* Room(size_t bytes);  // where `bytes` more can be written, the buffer flushed first if full
  void Put(std::string_view bytes);
  void Flush();
  void SetMedia(std::string_view media);

  Format format_;
  Output& output_;
  bool first_ = true;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t used_ = 0;
  std::string media_;        // the media of the last entry
  std::string media_start_;  // what an entry of it starts with, up to its artist
};

// One CSV field: quoted when it holds a comma, a quote, a line end or a leading or
// trailing blank (which some readers would drop), quotes doubled.
void AppendCsvField(std::string& out, std::string_view utf8);

}  // namespace pwk::exchange
