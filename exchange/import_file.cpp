#include "exchange/import_file.hpp"

#include <algorithm>
#include <memory>

#include "exchange/ascii_case.hpp"
#include "exchange/csv_reader.hpp"
#include "exchange/discogs.hpp"
#include "exchange/import_input.hpp"
#include "exchange/media_names.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

constexpr int kNoColumn = -1;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

struct Columns {
  int media = kNoColumn;
  int format = kNoColumn;
  int artist = kNoColumn;
  int title = kNoColumn;
  int notes = kNoColumn;
  int collection_folder = kNoColumn;
};

Columns FindColumns(const std::vector<std::string>& header) {
  Columns columns;
  for (int i = static_cast<int>(header.size()) - 1; i >= 0; --i) {
    const std::string name = Lower(Trimmed(header[i]));
    if (name == "media") columns.media = i;
    if (name == "format") columns.format = i;
    if (name == "artist") columns.artist = i;
    if (name == "title") columns.title = i;
    if (name == "notes") columns.notes = i;
    if (name == "collectionfolder") columns.collection_folder = i;
  }
  return columns;
}

std::string_view Field(const CsvRecord& record, int column) {
  if (column == kNoColumn || column >= static_cast<int>(record.fields.size())) return {};
  return record.fields[column];
}

// The text as the catalogue keeps it; false with the problem when it cannot be kept.
bool Convert(std::string_view utf8, size_t width, const ImportOptions& options, ImportRow& row,
             std::string& text, std::string& problem) {
  Converted converted = ToCp437(utf8, options.as_is ? Conversion::kAsIs : Conversion::kTyped);
  if (!converted.problem.empty()) {
    problem = converted.problem;
    return false;
  }
  text = std::move(converted.bytes);
  // Upper-cased in place, as UpcaseText does it: a to z only.
  if (!options.as_is)
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  row.transliterated = row.transliterated || converted.transliterated;
  row.dropped = row.dropped || converted.dropped;
  if (text.size() > width) {
    text.resize(width);
    row.cut = true;
  }
  return true;
}

}  // namespace

std::variant<ImportFile, BadFile> ReadImportFile(std::unique_ptr<ByteSource> raw,
                                                 const ImportOptions& options,
                                                 const RowSink& sink) {
  ImportInput input = OpenImportInput(std::move(raw));
  if (!input.problem.empty()) return BadFile{0, input.problem};
  ImportFile file;
  file.encoding = input.encoding;
  std::optional<BadFile> bad;
  bool have_header = false;
  Columns columns;
  std::vector<std::pair<int, std::string_view>> used;
  size_t header_columns = 0;
  ImportRow row;
  auto take = [&](CsvRecord& record) {
    if (!have_header) {
      have_header = true;
      columns = FindColumns(record.fields);
      file.separator = record.separator;
      if (columns.artist == kNoColumn || columns.title == kNoColumn) {
        bad = BadFile{record.line,
                      columns.artist == kNoColumn ? "no Artist column" : "no Title column"};
        return false;
      }
      if (columns.media != kNoColumn) {
        file.kind = ImportKind::kOwn;
        file.media_column = "media";
      } else if (columns.format != kNoColumn) {
        // The wantlist has Notes where the collection has CollectionFolder and its own
        // Collection columns.
        const bool wantlist = columns.notes != kNoColumn && columns.collection_folder == kNoColumn;
        file.kind = wantlist ? ImportKind::kDiscogsWantlist : ImportKind::kDiscogs;
        file.media_column = "Format";
      } else if (!options.media) {
        bad = BadFile{record.line, "no media column, and no --media to say which media"};
        return false;
      }
      // The columns each row must reach: artist and title, and the column that gives the
      // media unless --media does, or the wantlist's rows all being wishes.
      used = {{columns.artist, "artist"}, {columns.title, "title"}};
      if (!options.media && file.kind == ImportKind::kOwn) used.push_back({columns.media, "media"});
      if (!options.media && file.kind == ImportKind::kDiscogs)
        used.push_back({columns.format, "Format"});
      header_columns = record.field_count;
      // Only the columns in use are kept from the rows on.
      int last = -1;
      for (const auto& [column, name] : used) last = std::max(last, column);
      record.keep_fields = static_cast<size_t>(last + 1);
      return true;
    }
    // A row may lack trailing columns nobody reads, as some exports write them; one that
    // stops before a column in use would become an entry with an empty text.
    for (const auto& [column, name] : used) {
      if (column >= static_cast<int>(record.field_count)) {
        bad = BadFile{record.line, "the row has no " + std::string(name) + " value (" +
                                       std::to_string(record.field_count) + " of the header's " +
                                       std::to_string(header_columns) + " columns)"};
        return false;
      }
    }
    row.media = 0;
    row.format.clear();
    row.transliterated = row.dropped = row.cut = row.empty = false;
    row.line = record.line;
    if (options.media) {
      row.media = *options.media;
    } else if (file.kind == ImportKind::kOwn) {
      const std::string_view name = Field(record, columns.media);
      std::optional<char> media = MediaByName(Trimmed(name));
      if (!media) {
        bad = BadFile{record.line, UnknownMedia(name)};
        return false;
      }
      row.media = *media;
    } else if (file.kind == ImportKind::kDiscogsWantlist) {
      row.media = kWishListLetter;
    } else {
      const std::string_view format = Field(record, columns.format);
      row.media = MediaOfFormat(format).value_or(0);
      if (row.media == 0) row.format = format;
    }
    std::string_view artist = Field(record, columns.artist);
    std::string without_numbers;
    if (file.kind != ImportKind::kOwn) {
      without_numbers = WithoutDisambiguation(artist);
      artist = without_numbers;
    }
    std::string problem;
    if (!Convert(artist, kArtistWidth, options, row, row.artist, problem) ||
        !Convert(Field(record, columns.title), kTitleWidth, options, row, row.title, problem)) {
      bad = BadFile{record.line, problem};
      return false;
    }
    // No screen could reach such an entry (the edit screen finds an entry by its title), so
    // it is left out; a restore (--as-is) gives back what the files held.
    row.empty = !options.as_is && (row.artist.empty() || row.title.empty());
    if (sink)
      sink(row);
    else
      file.rows.push_back(std::move(row));
    return true;
  };
  const std::string_view invalid =
      input.encoding == TextEncoding::kUtf16 ? "invalid UTF-16" : "invalid UTF-8";
  if (std::optional<CsvFailure> failure = ReadCsv(*input.source, take, invalid))
    return BadFile{failure->line, failure->problem};
  if (bad) return *bad;
  if (!have_header) return BadFile{1, "no header line"};
  return file;
}

std::variant<ImportFile, BadFile> ReadImportFile(std::string_view bytes,
                                                 const ImportOptions& options) {
  return ReadImportFile(std::make_unique<StringSource>(bytes), options);
}

}  // namespace pwk::exchange
