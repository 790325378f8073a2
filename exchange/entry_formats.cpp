#include "exchange/entry_formats.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "cp437/cp437_utf8.hpp"
#include "exchange/command_io.hpp"

namespace pwk::exchange {

namespace {

// What one byte of code page 437 text becomes: up to 7 bytes (a JSON \u escape is the
// longest), copied as one 8-byte word and stepped on by its length, the low bits of info.
// Bit kNeedsQuotes marks what makes a CSV field quoted.
struct Piece {
  char bytes[7];
  uint8_t info;
};
static_assert(sizeof(Piece) == 8);

constexpr uint8_t kLengthBits = 7;
constexpr uint8_t kNeedsQuotes = 0x80;
constexpr size_t kPieceBytes = 1 << 20;   // the output goes out in pieces of about this size
constexpr size_t kSlack = sizeof(Piece);  // a whole Piece is copied even where fewer count

using PieceTable = std::array<Piece, 256>;

Piece PieceOf(std::string_view bytes, uint8_t flags = 0) {
  Piece piece{};
  std::memcpy(piece.bytes, bytes.data(), bytes.size());
  piece.info = static_cast<uint8_t>(bytes.size() | flags);
  return piece;
}

Piece GlyphPiece(int byte) {
  const Utf8Glyph& glyph = TextGlyphsUtf8()[static_cast<size_t>(byte)];
  return PieceOf(std::string_view(glyph.bytes, glyph.length));
}

// A one-byte character as it stands in a JSON string.
Piece JsonPiece(char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  switch (c) {
    case '"':
      return PieceOf("\\\"");
    case '\\':
      return PieceOf("\\\\");
    case '\b':
      return PieceOf("\\b");
    case '\f':
      return PieceOf("\\f");
    case '\n':
      return PieceOf("\\n");
    case '\r':
      return PieceOf("\\r");
    case '\t':
      return PieceOf("\\t");
    default:
      if (byte >= 0x20) return PieceOf(std::string_view(&c, 1));
      const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
      return PieceOf(std::string_view(escape, sizeof escape));
  }
}

struct Tables {
  PieceTable csv;         // each glyph; a comma or a quote marked kNeedsQuotes
  PieceTable csv_quoted;  // each glyph inside quotes: a quote doubled
  PieceTable json;        // each glyph as it stands in a JSON string
  PieceTable json_utf8;   // UTF-8 text (a media's name) in a JSON string
  size_t longest_json = 0;
};

const Tables& TheTables() {
  static const Tables kTables = [] {
    Tables t;
    for (int byte = 0; byte < 256; ++byte) {
      const Piece glyph = GlyphPiece(byte);
      t.csv[byte] = glyph;
      t.csv_quoted[byte] = glyph;
      t.json[byte] = glyph;
      if ((glyph.info & kLengthBits) == 1) {
        const char c = glyph.bytes[0];
        if (c == ',' || c == '"') t.csv[byte].info |= kNeedsQuotes;
        if (c == '"') t.csv_quoted[byte] = PieceOf("\"\"");
        t.json[byte] = JsonPiece(c);
      }
      t.json_utf8[byte] = byte < 0x80 ? JsonPiece(static_cast<char>(byte))
                                      : PieceOf(std::string(1, static_cast<char>(byte)));
      t.longest_json = std::max<size_t>(t.longest_json, t.json[byte].info & kLengthBits);
    }
    return t;
  }();
  return kTables;
}

// The text through the table into `to`, which has room for every piece plus kSlack; the
// info of every piece is or-ed into `seen`. One load, one store and one add a byte, no
// branch but the loop's: texts are short and mixed, so a branch for runs of plain bytes
// costs more in mispredictions than it saves.
char* Convert(const PieceTable& table, std::string_view text, char* to, uint8_t& seen) {
  uint8_t info = 0;
  for (const unsigned char byte : text) {
    const Piece& piece = table[byte];
    std::memcpy(to, &piece, sizeof piece);
    to += piece.info & kLengthBits;
    info |= piece.info;
  }
  seen |= info;
  return to;
}

// Code page 437 text as one CSV field of its glyphs. Quoted when it holds a comma, a
// quote or a blank at either end; in code page 437 text 13 and 10 are glyphs, not line ends.
char* GlyphField(const Tables& tables, std::string_view text, char* to) {
  uint8_t seen = 0;
  if (text.empty() || (text.front() != ' ' && text.back() != ' ')) {
    char* const end = Convert(tables.csv, text, to, seen);
    if ((seen & kNeedsQuotes) == 0) return end;
  }
  *to++ = '"';
  to = Convert(tables.csv_quoted, text, to, seen);
  *to++ = '"';
  return to;
}

bool NeedsQuotes(std::string_view utf8) {
  if (utf8.empty()) return false;
  if (utf8.front() == ' ' || utf8.back() == ' ') return true;
  return utf8.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view utf8) {
  if (!NeedsQuotes(utf8)) {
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

EntryWriter::EntryWriter(Format format, Output& output)
    : format_(format),
      output_(output),
      buffer_(std::make_unique_for_overwrite<char[]>(kPieceBytes)),
      capacity_(kPieceBytes) {
  TheTables();
}

char* EntryWriter::Room(size_t bytes) {
  bytes += kSlack;
  if (capacity_ - used_ < bytes) {
    Flush();
    if (capacity_ < bytes) {
      buffer_ = std::make_unique_for_overwrite<char[]>(bytes);
      capacity_ = bytes;
    }
  }
  return buffer_.get() + used_;
}

void EntryWriter::Put(std::string_view bytes) {
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  used_ += bytes.size();
}

void EntryWriter::Flush() {
  if (used_ == 0) return;
  output_.Write(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

void EntryWriter::SetMedia(std::string_view media) {
  media_ = media;
  media_start_.clear();
  if (format_ == Format::kCsv) {
    AppendCsvField(media_start_, media);
    media_start_ += ',';
    return;
  }
  // Keys in the order given, not sorted.
  media_start_ = "{\"media\":\"";
  for (const unsigned char byte : media) {
    const Piece& piece = TheTables().json_utf8[byte];
    media_start_.append(piece.bytes, piece.info & kLengthBits);
  }
  media_start_ += "\",\"artist\":\"";
}

void EntryWriter::Begin() {
  first_ = true;
  Put(format_ == Format::kCsv ? "media,artist,title\r\n" : "[");
}

void EntryWriter::Add(std::string_view media, std::string_view artist, std::string_view title) {
  const Tables& tables = TheTables();
  if (media != media_ || media_start_.empty()) SetMedia(media);
  const size_t texts = artist.size() + title.size();
  uint8_t seen = 0;
  if (format_ == Format::kCsv) {
    // At most three bytes a glyph, and each text's quotes.
    char* const start = Room(media_start_.size() + 3 * texts + 7);
    char* to = start;
    std::memcpy(to, media_start_.data(), media_start_.size());
    to = GlyphField(tables, artist, to + media_start_.size());
    *to++ = ',';
    to = GlyphField(tables, title, to);
    std::memcpy(to, "\r\n", 2);
    used_ += static_cast<size_t>(to + 2 - start);
    return;
  }
  static constexpr std::string_view kBetween = ",\n";
  static constexpr std::string_view kTitle = "\",\"title\":\"";
  char* const start =
      Room(kBetween.size() + media_start_.size() + tables.longest_json * texts + kTitle.size() + 2);
  char* to = start;
  if (!first_) *to++ = ',';
  *to++ = '\n';
  std::memcpy(to, media_start_.data(), media_start_.size());
  to = Convert(tables.json, artist, to + media_start_.size(), seen);
  std::memcpy(to, kTitle.data(), kTitle.size());
  to = Convert(tables.json, title, to + kTitle.size(), seen);
  std::memcpy(to, "\"}", 2);
  used_ += static_cast<size_t>(to + 2 - start);
  first_ = false;
}

void EntryWriter::End() {
  if (format_ == Format::kJson) Put(first_ ? "]\n" : "\n]\n");
  Flush();
}

}  // namespace pwk::exchange
