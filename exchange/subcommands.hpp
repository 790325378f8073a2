#pragma once
// The bodies of the platterwick subcommands, apart from their command lines: each takes
// what its options said and returns the exit status.

#include <optional>
#include <string>
#include <vector>

#include "exchange/command_io.hpp"
#include "exchange/entry_formats.hpp"
#include "host/settings.hpp"

namespace pwk::exchange {

struct ExportRequest {
  std::vector<char> media;  // media letters; all five when empty
  Format format = Format::kCsv;
  std::string output;  // see OutputTarget; empty or "-": the context's output
};
// Every entry of the chosen files, in file order, media in menu order; for the web page,
// each collection in its printout's order, with the owner and the context's date.
int RunExport(const ExportRequest& request, const CommandContext& context);

struct ImportRequest {
  std::string file;  // "-": the context's input
  std::optional<char> media;
  bool as_is = false;
  bool dry_run = false;
  std::string report;      // a file for every row's outcome as CSV; empty: none
  bool keep_wish = false;  // rows new in a collection stay on the wish list
};
// The file's rows added to the collections; a summary on the error output. 0 done, 1 when
// a collection was full, 2 for a bad file (nothing written).
int RunImport(const ImportRequest& request, const CommandContext& context);

struct FindRequest {
  std::string text;              // UTF-8, converted as the import converts it
  std::optional<Format> format;  // aligned columns when not given
};
// Every entry of the five files whose artist or title holds the text, ignoring case. 1 when
// there is none.
int RunFind(const FindRequest& request, const CommandContext& context);

struct PrintRequest {
  char media = 'D';
  std::optional<host::PrinterCharset> charset;  // else the setting's
};
// The collection's alphabetical listing, the bytes of the collection menu's P key.
int RunPrint(const PrintRequest& request, const CommandContext& context);

// The six data files' counts and findings, and temporary files of saves that died. 0 with
// no finding, 1 otherwise.
int RunCheck(const CommandContext& context);

}  // namespace pwk::exchange
