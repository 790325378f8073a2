#pragma once
// The collector's subcommands: add, own, move, remove, backup, restore and stats. Each
// takes what its options said and returns the exit status (command_io.hpp).

#include <optional>
#include <string>

#include "exchange/command_io.hpp"

namespace pwk::exchange {

struct AddRequest {
  char media = 'D';
  std::string artist;  // UTF-8, kept as data entry keeps what is typed
  std::string title;
  bool keep_wish = false;  // leave it on the wish list when adding it to a collection
};
// One entry added. 0 added; 1 when that collection holds it already or is full; 2 for
// bad input.
int RunAdd(const AddRequest& request, const CommandContext& context);

struct OwnRequest {
  std::string text;  // UTF-8
};
// The entries of the five files whose artist or title holds the text, owned first, then
// wished for. 0 when a collection holds one, 1 when none does.
int RunOwn(const OwnRequest& request, const CommandContext& context);

struct MoveRequest {
  std::string text;  // UTF-8: an artist, a title, "artist - title", or part of one
  char from = 'W';
  char to = 'D';
  bool dry_run = false;
};
// The one entry of `from` that the text names, moved to `to` in one change. 0 moved; 1
// when none or several match, or `to` is full; 2 for bad input.
int RunMove(const MoveRequest& request, const CommandContext& context);

struct RemoveRequest {
  char media = 'W';
  std::string text;
  bool dry_run = false;
};
// The one entry of the file that the text names, taken out. 0, 1 and 2 as for move.
int RunRemove(const RemoveRequest& request, const CommandContext& context);

struct BackupRequest {
  std::string file;  // "-": the context's output; empty: the name made from the time
};
// The six data files in one tar.gz with a manifest. 0 written, 2 when a file is missing
// or cannot be read or written.
int RunBackup(const BackupRequest& request, const CommandContext& context);

struct RestoreRequest {
  std::string file;
  bool dry_run = false;
};
// The six data files of a backup put in place as one change, once the whole archive is
// checked and the files of now are saved beside it. 0 done, 2 for a bad archive.
int RunRestore(const RestoreRequest& request, const CommandContext& context);

struct StatsRequest {
  int top = 10;
  bool json = false;
  bool bars = false;  // bars of block characters beside the counts
};
// Counts, top artists, artists in several collections, duplicates, first letters.
int RunStats(const StatsRequest& request, const CommandContext& context);

}  // namespace pwk::exchange
