#include "exchange/entry_formats.hpp"

#include <nlohmann/json.hpp>

#include "cp437/cp437_utf8.hpp"

namespace pwk::exchange {

namespace {

// Quoted when it holds a comma, a quote, a line end or a blank at either end (which some
// readers would drop). In code page 437 text 13 and 10 are glyphs, not line ends.
bool NeedsQuotes(std::string_view text, bool cp437) {
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ') return true;
  for (char c : text)
    if (c == ',' || c == '"' || (!cp437 && (c == '\r' || c == '\n'))) return true;
  return false;
}

// Code page 437 text as one CSV field of its glyphs.
void AppendGlyphField(std::string& out, std::string_view cp437) {
  if (!NeedsQuotes(cp437, true)) {
    AppendGlyphsAsUtf8(out, cp437);
    return;
  }
  out += '"';
  for (;;) {
    const size_t quote = cp437.find('"');
    AppendGlyphsAsUtf8(out, cp437.substr(0, quote));
    if (quote == std::string_view::npos) break;
    out += "\"\"";
    cp437.remove_prefix(quote + 1);
  }
  out += '"';
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view utf8) {
  if (!NeedsQuotes(utf8, false)) {
    out += utf8;
    return;
  }
  out += '"';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void EntryWriter::Begin(std::string& out) {
  first_ = true;
  out += format_ == Format::kCsv ? "media,artist,title\r\n" : "[";
}

void EntryWriter::Add(std::string& out, std::string_view media, std::string_view artist,
                      std::string_view title) {
  if (format_ == Format::kCsv) {
    AppendCsvField(out, media);
    out += ',';
    AppendGlyphField(out, artist);
    out += ',';
    AppendGlyphField(out, title);
    out += "\r\n";
    return;
  }
  artist_.clear();
  title_.clear();
  AppendGlyphsAsUtf8(artist_, artist);
  AppendGlyphsAsUtf8(title_, title);
  // Keys in the order given, not sorted.
  nlohmann::ordered_json object;
  object["media"] = media;
  object["artist"] = artist_;
  object["title"] = title_;
  out += first_ ? "\n" : ",\n";
  out += object.dump();
  first_ = false;
}

void EntryWriter::End(std::string& out) {
  if (format_ == Format::kJson) out += first_ ? "]\n" : "\n]\n";
}

}  // namespace pwk::exchange
