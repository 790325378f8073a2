// Figures for the exchange: import of a 100,000-row Discogs export against Python's csv
// reader reading the same file, and export of a 1,000,000-entry catalogue against
// `iconv -f CP437 -t UTF-8` of the same five files. Each is timed in this run, best of a
// few, and printed with its reference and the ratio.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "exchange/subcommands.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kImportRows = 100000;
constexpr int kExportEntries = 1000000;
constexpr int kRuns = 3;

// The number of names is also the step by which Catalogue deals out its entries, so a name added
// here changes every file's share.
const std::vector<std::string> kDataFiles = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT",
                                             "WISHFILE.DAT"};

// Best of several runs, in seconds; prepare runs untimed before each.
double Best(const std::function<void()>& prepare, const std::function<void()>& run) {
  // Larger than a real timing, so the first run replaces it. The smallest time is kept since other
  // work on the machine can only make a run slower.
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    prepare();
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Opening for output truncates, so writing an empty string empties an existing file.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A command through /bin/sh; false when it failed.
bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// The length counts letters, not bytes: 24 of the 29 choices are ASCII and the other five take two
// bytes each in UTF-8. It must be at least 1, because the first byte is rewritten below.
std::string Word(std::mt19937& random, size_t length) {
  // Mostly ASCII, with the accented and foreign letters of real collections.
  static const std::vector<std::string> letters = {
      "a", "b", "c", "d", "e",      "f",      "g",      "h",      "i",     "k",
      "l", "m", "n", "o", "p",      "r",      "s",      "t",      "u",     "v",
      "y", "a", "e", "o", "\u00F6", "\u00E9", "\u00E5", "\u00F8", "\u0142"};
  std::string word;
  for (size_t i = 0; i < length; ++i) word += letters[random() % letters.size()];
  // In the C locale toupper changes only a to z, so the lead byte of a two-byte letter passes
  // through and the UTF-8 stays whole.
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return word;
}

// Builds the export in memory with a fixed seed, so repeated runs of one build import the same
// bytes.
std::string DiscogsExport(int rows) {
  // These are raw CSV fields: the quotes protect the commas, and a doubled quote stands for one,
  // so the single is read as Vinyl, 7", Single.
  static const char* formats[] = {
      "\"CD, Album\"",        "\"Vinyl, LP, Album, RE\"", "\"2xCD, Comp\"",
      "\"Cassette, Album\"",  "\"Vinyl, 7\"\", Single\"", "\"File, FLAC, Album\"",
      "\"8-Track Cartridge\""};
  std::mt19937 random(13);
  std::string csv =
      "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date "
      "Added,Collection Media Condition,Collection Sleeve Condition,Collection Notes\r\n";
  for (int i = 0; i < rows; ++i) {
    std::string artist = Word(random, 3 + random() % 8) + " " + Word(random, 3 + random() % 9);
    // About one artist in ten gets a number from (2) to (6), and about one in seven is turned into
    // "Name, The", which needs quotes for its comma. With both, the number comes before the comma.
    if (random() % 10 == 0) artist += " (" + std::to_string(2 + random() % 5) + ")";
    if (random() % 7 == 0) artist = "\"" + artist + ", The\"";
    // The row number at the end keeps all titles different, so no two rows describe the same
    // artist and title.
    const std::string title = Word(random, 2 + random() % 10) + " " +
                              Word(random, 2 + random() % 12) + " " + std::to_string(i);
    // Each row must keep the header's 13 fields. Rating, sleeve condition and notes are left
    // empty, which is why two commas stand together after the format and the row ends in two. The
    // 7 is the number of formats above.
    csv += "CAT-" + std::to_string(i) + "," + artist + "," + title + ",Some Label," +
           formats[random() % 7] + ",," + std::to_string(1960 + random() % 60) + "," +
           std::to_string(100000 + i) + ",Uncategorized,2024-01-02 03:04:05,Mint (M),,\r\n";
  }
  return csv;
}

// Deals entry numbers out in turn: part 1 gets 1, 6, 11 and so on. With five files and 1,000,000
// entries each part holds 200,000, and together they cover each number once.
std::string Catalogue(int entries, int part, std::mt19937& random) {
  std::string bytes;
  for (int i = part; i < entries; i += static_cast<int>(kDataFiles.size())) {
    // The bytes above 0x7F take more than one byte each in UTF-8, so the export and iconv have
    // real conversion to do. The space after such an escape also ends it; a following hex digit
    // would be read as part of it.
    std::string artist = "ARTIST \x94 " + std::to_string(random() % 100000);
    std::string title =
        "TITLE \xC9\xCD " + std::to_string(i) + " " + std::string(random() % 20, 'X');
    bytes += artist + "\r\n" + title + "\r\n";
  }
  return bytes;
}

// A ratio above 1 means the program took longer than its reference.
void Row(const char* what, double program, const char* reference_name, double reference) {
  std::printf("%-44s %8.3f s   %-30s %8.3f s   ratio %5.2f\n", what, program, reference_name,
              reference, program / reference);
}

}  // namespace

int main() {
  // The process number keeps two benchmarks running at once out of each other's files.
  const fs::path base =
      fs::temp_directory_path() / ("pwk-exchange-bench-" + std::to_string(getpid()));
  const fs::path data = base / "PWK";
  fs::create_directories(data);
  pwk::host::DriveMap drives;
  drives.SetRoot('C', base.string());
  // Passed to Best as the untimed step, so each import starts from empty files and not from the
  // entries the run before it left.
  auto empty_catalogue = [&] {
    for (const std::string& name : kDataFiles) WriteFile(data / name, "");
    WriteFile(data / "CONFIG.DAT", "");
  };
  empty_catalogue();
  pwk::exchange::StringOutput out;
  pwk::exchange::StringOutput err;
  pwk::Settings settings;
  // The help text gives 500 entries as the default limit of a collection, far below the 100,000
  // rows imported here.
  settings.max_entries = pwk::kLargestMaxEntries;
  const pwk::exchange::CommandContext context{drives, std::nullopt, settings, &out, &err};

  const fs::path discogs = base / "discogs.csv";
  WriteFile(discogs, DiscogsExport(kImportRows));
  int status = 0;
  const double import_time = Best(empty_catalogue, [&] {
    // Cleared for each run, so a failure report shows the messages of the last import only.
    err.text.clear();
    status = pwk::exchange::RunImport({discogs.string(), std::nullopt, false, false}, context);
  });
  if (status != 0) std::fprintf(stderr, "import failed (%d): %s\n", status, err.text.c_str());
  // The generator counts rows without keeping them, so Python's time is that of starting, reading
  // and parsing.
  const std::string python =
      "python3 -c 'import csv,sys; sum(1 for _ in csv.reader(open(sys.argv[1], "
      "encoding=\"utf-8\")))' " +
      discogs.string();
  bool reference_ok = true;
  // Shell stands left of && so that the command runs in each timed round; the other way round, one
  // failure would leave the later rounds timing nothing.
  const double python_time = Best([] {}, [&] { reference_ok = Shell(python) && reference_ok; });

  // The export's data is written only after the imports, whose untimed step empties these same
  // files. One generator serves all five parts, so their random numbers differ.
  std::mt19937 random(17);
  for (size_t i = 0; i < kDataFiles.size(); ++i)
    WriteFile(data / kDataFiles[i], Catalogue(kExportEntries, static_cast<int>(i), random));
  // Both write to a file of the same directory, as `platterwick export > FILE` does.
  const fs::path exported = base / "export.csv";
  const double export_time = Best(
      [] {},
      [&] {
        // Opened, truncated and closed within the timed run, as the shell does for the redirected
        // output of iconv.
        const int fd = ::open(exported.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pwk::exchange::FdOutput file(fd, exported.string());
        const pwk::exchange::CommandContext to_file{drives, std::nullopt, settings, &file, &err};
        status = pwk::exchange::RunExport({{}, pwk::exchange::Format::kCsv, ""}, to_file);
        ::close(fd);
      });
  if (status != 0) std::fprintf(stderr, "export failed (%d): %s\n", status, err.text.c_str());
  std::string files;
  for (const std::string& name : kDataFiles) files += " " + (data / name).string();
  const std::string iconv =
      "iconv -f CP437 -t UTF-8" + files + " > " + (base / "iconv.txt").string();
  const double iconv_time = Best([] {}, [&] { reference_ok = Shell(iconv) && reference_ok; });

  std::printf("Exchange: best of %d runs each, program and reference in this run\n", kRuns);
  Row("import of a 100,000-row Discogs export", import_time, "python3 csv.reader", python_time);
  Row("export of a 1,000,000-entry catalogue (CSV)", export_time, "iconv -f CP437 -t UTF-8",
      iconv_time);
  std::printf("aims: import ratio at most 1.00, export ratio at most 2.00%s\n",
              reference_ok ? "" : " (a reference command failed)");
  // With an error_code remove_all reports a failure there instead of throwing, so a failed
  // clean-up does not change the exit status.
  std::error_code ignored;
  fs::remove_all(base, ignored);
  return status == 0 && reference_ok ? 0 : 1;
}
