#include "exchange/entry_formats.hpp"

#include <nlohmann/json.hpp>

#include "shell/cp437_utf8.hpp"

namespace pwk::exchange {

void AppendCsvField(std::string& out, std::string_view utf8) {
  const bool quoted = utf8.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quoted) {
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
  artist_.clear();
  title_.clear();
  AppendGlyphsAsUtf8(artist_, artist);
  AppendGlyphsAsUtf8(title_, title);
  if (format_ == Format::kCsv) {
    AppendCsvField(out, media);
    out += ',';
    AppendCsvField(out, artist_);
    out += ',';
    AppendCsvField(out, title_);
    out += "\r\n";
    return;
  }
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
