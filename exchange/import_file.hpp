#pragma once
// An import file read into rows of the catalogue: this program's own CSV (media,artist,
// title), a Discogs collection export or a Discogs wantlist export, told apart by the
// header.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "exchange/cp437_text.hpp"
#include "exchange/import_input.hpp"

namespace pwk::exchange {

struct ImportOptions {
  std::optional<char> media;  // --media: the media of every row
  bool as_is = false;         // --as-is: the raw form of an export
};

enum class ImportKind {
  kOwn,
  kDiscogs,          // a collection export: the Format gives the media
  kDiscogsWantlist,  // a wantlist export: every row is a wish
};

struct ImportRow {
  int line = 0;
  char media = 0;      // 0: left out, its format names no media
  std::string format;  // the Format field, for the listing of a row left out
  std::string artist;  // code page 437, converted as the options say and cut to 30
  std::string title;   // the same, cut to 45
  bool transliterated = false;
  bool dropped = false;  // a character code page 437 cannot hold, even transliterated
  bool cut = false;
  bool empty = false;  // the artist or the title is empty once converted: left out
};

struct ImportFile {
  ImportKind kind = ImportKind::kOwn;
  TextEncoding encoding = TextEncoding::kUtf8;
  char separator = ',';
  // The column that names each row's media ("media", or Discogs's "Format"); empty when
  // the file has none.
  std::string media_column;
  std::vector<ImportRow> rows;  // when read whole, without a RowSink
};

// A file that cannot be imported at all: the line and what is wrong there.
struct BadFile {
  int line = 0;
  std::string problem;
};

// A file that is not CSV text at all (a workbook, a binary file) is a BadFile of line 0.
// With a sink each row goes to it as it is read (the row is reused for the next one),
// and the file's rows stay empty; a file found bad later has had rows sent already.
using RowSink = std::function<void(const ImportRow&)>;
std::variant<ImportFile, BadFile> ReadImportFile(std::unique_ptr<ByteSource> source,
                                                 const ImportOptions& options,
                                                 const RowSink& sink = nullptr);
std::variant<ImportFile, BadFile> ReadImportFile(std::string_view bytes,
                                                 const ImportOptions& options);

}  // namespace pwk::exchange
